// Coordinate spaces, rectangle arithmetic, the pen position and the clip rectangle.

#include <algorithm>
#include <cstdlib>

#include "gfx/gfx.h"
#include "gfx/gfx_internal.h"

namespace gfx_internal {

// Multiplies in 64 bits before dividing, so the product cannot overflow, and truncates toward
// zero. With a layout 720 wide from 0 on a 640-pixel device, 719 becomes 719 * 640 / 720 = 639.
int LayoutToDevice(int value, int layoutOrigin, int layoutSize, int deviceSize) {
    return static_cast<int>(int64_t{value - layoutOrigin} * deviceSize / layoutSize);
}

// The smallest layout value (in size) that maps onto the device pixel, so that a position read
// back from the device and given again lands on the same device pixel.
int DeviceToLayout(int value, int layoutOrigin, int layoutSize, int deviceSize) {
    // Rounds the magnitude up and puts the sign back, mirroring the truncation toward zero in
    // LayoutToDevice. For layout size 720 and device size 640, pixel 1 gives (720 + 639) / 640 =
    // 2, which maps back to 1; rounding down would give 1, which maps back to 0.
    const int64_t size = std::abs(int64_t{value});
    const int64_t layout = (size * layoutSize + deviceSize - 1) / deviceSize;
    return static_cast<int>(value < 0 ? -layout : layout) + layoutOrigin;
}

namespace {

// Corners are inclusive, hence the + 1. GfxSetLayoutRect stores the rectangle normalised, so the
// width is at least 1 and LayoutToDevice can divide by it.
int LayoutWidth(const Gfx& g) {
    return g.layoutRect.x1 - g.layoutRect.x0 + 1;
}
int LayoutHeight(const Gfx& g) {
    return g.layoutRect.y1 - g.layoutRect.y0 + 1;
}

}  // namespace

int ToDeviceX(const Gfx& g, int x) {
    return g.state.layoutActive ? LayoutToDevice(x, g.layoutRect.x0, LayoutWidth(g), g.model.width)
                                : x;
}

int ToDeviceY(const Gfx& g, int y) {
    return g.state.layoutActive
               ? LayoutToDevice(y, g.layoutRect.y0, LayoutHeight(g), g.model.height)
               : y;
}

// Tests layoutDefined rather than layoutActive, so it gives the layout position even while device
// coordinates are in force; FromDeviceX adds the test for the active space.
int LayoutOfDeviceX(const Gfx& g, int x) {
    return g.layoutDefined ? DeviceToLayout(x, g.layoutRect.x0, LayoutWidth(g), g.model.width) : x;
}

int LayoutOfDeviceY(const Gfx& g, int y) {
    return g.layoutDefined ? DeviceToLayout(y, g.layoutRect.y0, LayoutHeight(g), g.model.height)
                           : y;
}

int FromDeviceX(const Gfx& g, int x) {
    return g.state.layoutActive ? LayoutOfDeviceX(g, x) : x;
}

int FromDeviceY(const Gfx& g, int y) {
    return g.state.layoutActive ? LayoutOfDeviceY(g, y) : y;
}

// A length is a distance, so it is converted with origin 0; the layout's real origin would be
// added to it as an offset.
int LengthFromDeviceX(const Gfx& g, int length) {
    return g.state.layoutActive ? DeviceToLayout(length, 0, LayoutWidth(g), g.model.width) : length;
}

int LengthFromDeviceY(const Gfx& g, int length) {
    return g.state.layoutActive ? DeviceToLayout(length, 0, LayoutHeight(g), g.model.height)
                                : length;
}

GfxRect Normalised(const GfxRect& r) {
    GfxRect n;
    GfxSetRect(n, std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1),
               std::max(r.y0, r.y1));
    return n;
}

// Sorts the corners after mapping, so callers may pass them in either order and still get x0 <= x1
// and y0 <= y1.
GfxRect DeviceRect(const Gfx& g, const GfxRect& r) {
    GfxRect d;
    GfxSetRect(d, ToDeviceX(g, r.x0), ToDeviceY(g, r.y0), ToDeviceX(g, r.x1), ToDeviceY(g, r.y1));
    return Normalised(d);
}

GfxRect FullScreen(const Gfx& g) {
    GfxRect r;
    GfxSetRect(r, 0, 0, g.model.width - 1, g.model.height - 1);
    return r;
}

}  // namespace gfx_internal

using namespace gfx_internal;

void GfxSetLayoutRect(Gfx& g, const GfxRect& layout) {
    g.layoutRect = Normalised(layout);
    g.layoutDefined = true;
    // The new rectangle takes effect at once, without a call to GfxUseLayoutCoords.
    g.state.layoutActive = true;
}

void GfxUseDeviceCoords(Gfx& g) {
    // Keeps the rectangle, so GfxUseLayoutCoords can return to the same mapping later.
    g.state.layoutActive = false;
}

void GfxUseLayoutCoords(Gfx& g) {
    g.state.layoutActive = g.layoutDefined;
}

// The conversions work between the two spaces whichever is in force; without a layout space
// the two coincide.
void GfxRectToDevice(Gfx& g, GfxRect& r) {
    if (!g.layoutDefined) {
        return;
    }
    // ToDeviceX and ToDeviceY map only while layoutActive is set, so it is switched on for the
    // conversion and put back, leaving the caller's coordinate space unchanged.
    const bool wasActive = g.state.layoutActive;
    g.state.layoutActive = true;
    GfxSetRect(r, ToDeviceX(g, r.x0), ToDeviceY(g, r.y0), ToDeviceX(g, r.x1), ToDeviceY(g, r.y1));
    g.state.layoutActive = wasActive;
}

void GfxRectToLayout(Gfx& g, GfxRect& r) {
    if (!g.layoutDefined) {
        return;
    }
    const bool wasActive = g.state.layoutActive;
    g.state.layoutActive = true;
    GfxSetRect(r, FromDeviceX(g, r.x0), FromDeviceY(g, r.y0), FromDeviceX(g, r.x1),
               FromDeviceY(g, r.y1));
    g.state.layoutActive = wasActive;
}

void GfxScreenRect(Gfx& g, GfxRect& out) {
    out = FullScreen(g);
}

void GfxSetRect(GfxRect& r, int x0, int y0, int x1, int y1) {
    r.x0 = static_cast<int16_t>(x0);
    r.y0 = static_cast<int16_t>(y0);
    r.x1 = static_cast<int16_t>(x1);
    r.y1 = static_cast<int16_t>(y1);
}

void GfxCopyRect(const GfxRect& from, GfxRect& to) {
    to = from;
}

void GfxInsetRect(GfxRect& r, int dx, int dy) {
    // Negative amounts grow the rectangle. An inset of more than half the size makes the corners
    // cross, and they are not sorted here.
    GfxSetRect(r, r.x0 + dx, r.y0 + dy, r.x1 - dx, r.y1 - dy);
}

void GfxOffsetRect(GfxRect& r, int dx, int dy) {
    GfxSetRect(r, r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy);
}

// The rectangle spans `width` x `height` pixels, the extra pixel of an odd split to the right
// and below.
void GfxCenterRect(const GfxPoint& centre, int width, int height, GfxRect& out) {
    // Around centre 10, a width of 5 spans 8..12 and a width of 4 spans 8..11.
    const int x0 = centre.x - width / 2;
    const int y0 = centre.y - height / 2;
    GfxSetRect(out, x0, y0, x0 + width - 1, y0 + height - 1);
}

void GfxMoveTo(Gfx& g, int x, int y) {
    // The pen is kept in device pixels, so it stays on the same pixel when the coordinate space is
    // switched.
    g.state.penX = ToDeviceX(g, x);
    g.state.penY = ToDeviceY(g, y);
}

// A zero step leaves that coordinate's device position exactly where it was.
void GfxMoveBy(Gfx& g, int dx, int dy) {
    if (dx != 0) {
        // The step is counted in the space in force: the pen is read back, moved and mapped again.
        // With layout width 720 on 640 pixels, pen 1 reads as 2, and a step of 1 gives 3, which is
        // pixel 2.
        g.state.penX = ToDeviceX(g, FromDeviceX(g, g.state.penX) + dx);
    }
    if (dy != 0) {
        g.state.penY = ToDeviceY(g, FromDeviceY(g, g.state.penY) + dy);
    }
}

void GfxGetPen(Gfx& g, int16_t& x, int16_t& y) {
    x = GfxGetPenX(g);
    y = GfxGetPenY(g);
}

int16_t GfxGetPenX(Gfx& g) {
    return static_cast<int16_t>(FromDeviceX(g, g.state.penX));
}

int16_t GfxGetPenY(Gfx& g) {
    return static_cast<int16_t>(FromDeviceY(g, g.state.penY));
}

void GfxSetClipRect(Gfx& g, const GfxRect& r) {
    const GfxRect d = DeviceRect(g, r);
    const GfxRect s = FullScreen(g);
    // Limits the clip to the screen. A rectangle wholly outside leaves crossed corners that
    // contain no pixel: x 800..900 on a 720-pixel screen becomes 800..719.
    GfxSetRect(g.state.clip, std::max(d.x0, s.x0), std::max(d.y0, s.y0), std::min(d.x1, s.x1),
               std::min(d.y1, s.y1));
}
