// Pixels, lines, rectangles, ovals and polygons on the draw page, clipped.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gfx_internal.h"

namespace gfx_internal {

namespace {

// All four bounds are inclusive, so a clip with x0 == x1 still admits one column, while x0 > x1
// admits nothing.
bool InClip(const Gfx& g, int x, int y) {
    const GfxRect& c = g.state.clip;
    return x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
}

// The colour is cut to the display's bits first, so the result never gains a bit above maxColor.
// With maxColor 15, pen 5 and an old value of 7, erase leaves 2 and xor also gives 2; invert gives
// 10 whatever was there.
uint8_t Combine(uint8_t dst, int colour, int mode, int maxColor) {
    const int pen = colour & maxColor;
    switch (mode) {
        case kModeOr:
            return static_cast<uint8_t>(dst | pen);
        case kModeXor:
            return static_cast<uint8_t>(dst ^ pen);
        case kModeErase:
            return static_cast<uint8_t>(dst & ~pen);
        case kModeInvert:
            return static_cast<uint8_t>(~pen & maxColor);
        default:
            return static_cast<uint8_t>(pen);
    }
}

}  // namespace

// The generation moves only when the value differs, so redrawing the same pixels does not make the
// picture count as changed.
void Store(Gfx& g, int x, int y, uint8_t value) {
    uint8_t& dst = g.Target().At(x, y);
    if (dst != value) {
        dst = value;
        ++g.generation;
    }
}

void Blend(Gfx& g, int x, int y, int colour, int mode) {
    if (InClip(g, x, y)) {
        Store(g, x, y, Combine(g.Target().At(x, y), colour, mode, g.model.maxColor));
    }
}

void BlendRect(Gfx& g, const GfxRect& r, int colour, int mode) {
    const GfxRect& c = g.state.clip;
    const int x0 = std::max<int>(r.x0, c.x0);
    const int x1 = std::min<int>(r.x1, c.x1);
    // Without this return an empty span would give the row fill below an end that lies before its
    // start. An empty range of rows needs no test, as the loops do not run.
    if (x0 > x1) {
        return;
    }
    if (mode == kModeReplace) {
        // Erasing and painting fill whole rows: one pass per row, one change of the picture.
        const uint8_t value = Combine(0, colour, mode, g.model.maxColor);
        for (int y = std::max<int>(r.y0, c.y0); y <= std::min<int>(r.y1, c.y1); ++y) {
            uint8_t* row = &g.Target().At(x0, y);
            std::fill(row, row + (x1 - x0 + 1), value);
        }
        // Counted without comparing old and new pixels, so the generation grows here even if the
        // area already had this colour.
        ++g.generation;
        return;
    }
    // Or, xor and erase need each pixel's old value. The loop limits already keep to the clip
    // rectangle, so Store is called directly rather than through Blend.
    for (int y = std::max<int>(r.y0, c.y0); y <= std::min<int>(r.y1, c.y1); ++y) {
        for (int x = x0; x <= x1; ++x) {
            Store(g, x, y, Combine(g.Target().At(x, y), colour, mode, g.model.maxColor));
        }
    }
}

}  // namespace gfx_internal

using namespace gfx_internal;

namespace {

// Bresenham from (x0, y0) to (x1, y1), device pixels, every pixel once.
void DeviceLine(Gfx& g, int x0, int y0, int x1, int y1, int colour, int mode) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    // dy is negative, so err balances the two directions. From (0, 0) to (3, 1), dx = 3, dy = -1
    // and err starts at 2; the pixels are (0, 0), (1, 0), (2, 1), (3, 1). Both tests below use the
    // same e2, and when both hold the step is diagonal.
    int err = dx + dy;
    for (;;) {
        Blend(g, x0, y0, colour, mode);
        // Tested after plotting, so the end point is drawn and a line of no length is one pixel.
        if (x0 == x1 && y0 == y1) {
            return;
        }
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// The outline of the ellipse inscribed in the device rectangle, each pixel listed once.
std::vector<GfxPoint> EllipsePoints(const GfxRect& r) {
    std::vector<GfxPoint> points;
    auto add = [&points](int64_t x, int64_t y) {
        points.push_back(GfxPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    };
    // 64 bits because the terms grow with the cube of the size: with a and b both 1000, the first
    // product below is about -4 000 000 000, beyond 32 bits.
    int64_t x0 = r.x0, x1 = r.x1, y0 = r.y0, y1 = r.y1;
    int64_t a = x1 - x0, b = y1 - y0;
    const int64_t b1 = b & 1;
    int64_t dx = 4 * (1 - a) * b * b, dy = 4 * (b1 + 1) * a * a;
    int64_t err = dx + dy + b1 * a * a;
    // Starts at the middle row, or the middle two when b is odd. Rows 0..4 give y0 = y1 = 2; rows
    // 0..5 give y0 = 3 and y1 = 2. From there y0 moves down and y1 up, while x0 and x1 close in
    // from the sides.
    y0 += (b + 1) / 2;
    y1 = y0 - b1;
    const int64_t a8 = 8 * a * a, b8 = 8 * b * b;
    do {
        add(x1, y0), add(x0, y0), add(x0, y1), add(x1, y1);
        const int64_t e2 = 2 * err;
        if (e2 <= dy) {
            // The chain runs from the right: dy grows by a8 first, then err by the new dy. The x
            // test below sees both new values in its second half, but still the old e2 in its
            // first.
            ++y0, --y1, err += dy += a8;
        }
        if (e2 >= dx || 2 * err > dy) {
            ++x0, --x1, err += dx += b8;
        }
    } while (x0 <= x1);
    while (y0 - y1 < b) {  // the tips of very flat ellipses
        add(x0 - 1, y0), add(x1 + 1, y0++), add(x0 - 1, y1), add(x1 + 1, y1--);
    }
    // The mirrored points coincide where y0 == y1 or x0 == x1, and a pixel blended twice in xor
    // mode would vanish. std::unique drops only neighbouring duplicates, hence the sort by row and
    // then column.
    std::sort(points.begin(), points.end(), [](const GfxPoint& p, const GfxPoint& q) {
        return p.y != q.y ? p.y < q.y : p.x < q.x;
    });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

// Fills the interior of the closed polygon by scanlines (pixel centres strictly or half-open
// inside), then its edges, so that boundary pixels are always filled.
void FillPolygon(Gfx& g, const std::vector<GfxPoint>& poly, int colour) {
    // The polygon must have at least one point, which GfxErasePolygon checks before calling.
    int top = poly.front().y, bottom = top;
    for (const GfxPoint& p : poly) {
        top = std::min<int>(top, p.y);
        bottom = std::max<int>(bottom, p.y);
    }
    std::vector<double> crossings;
    for (int y = top; y <= bottom; ++y) {
        crossings.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const GfxPoint& p = poly[i];
            const GfxPoint& q = poly[(i + 1) % poly.size()];
            // An edge owns its upper end but not its lower one, so a vertex where the outline
            // passes on downwards counts once and the crossings come in pairs. Horizontal edges
            // never match, which also keeps the division below from dividing by zero.
            if ((p.y <= y && y < q.y) || (q.y <= y && y < p.y)) {
                crossings.push_back(p.x + static_cast<double>(y - p.y) * (q.x - p.x) / (q.y - p.y));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            GfxRect span;
            // Rounded inwards to pixels between the crossings: 1.5 and 3.5 fill columns 2 to 3.
            GfxSetRect(span, static_cast<int>(std::ceil(crossings[i])), y,
                       static_cast<int>(std::floor(crossings[i + 1])), y);
            BlendRect(g, span, colour, kModeReplace);
        }
    }
    // The lowest row has no crossings under the half-open test, so only this pass fills it.
    // Drawing over filled pixels again is harmless in replace mode.
    for (size_t i = 0; i < poly.size(); ++i) {
        const GfxPoint& p = poly[i];
        const GfxPoint& q = poly[(i + 1) % poly.size()];
        DeviceLine(g, p.x, p.y, q.x, q.y, colour, kModeReplace);
    }
}

}  // namespace

// The pen is held in device pixels and both ends are drawn, so two joined lines each plot the
// shared pixel; in xor mode the second puts it back.
void GfxLineTo(Gfx& g, int x, int y) {
    const int x1 = ToDeviceX(g, x), y1 = ToDeviceY(g, y);
    DeviceLine(g, g.state.penX, g.state.penY, x1, y1, g.state.penColor, g.state.penMode);
    g.state.penX = x1;
    g.state.penY = y1;
}

void GfxPlotPoint(Gfx& g, int x, int y) {
    Blend(g, ToDeviceX(g, x), ToDeviceY(g, y), g.state.penColor, g.state.penMode);
}

// The four edges without drawing a corner twice.
void GfxFrameRect(Gfx& g, const GfxRect& r) {
    const GfxRect d = DeviceRect(g, r);
    const int colour = g.state.penColor, mode = g.state.penMode;
    for (int x = d.x0; x <= d.x1; ++x) {
        Blend(g, x, d.y0, colour, mode);
        // In a rectangle one row high the top and bottom edges are the same pixels, and drawing
        // both would cancel out in xor mode. The column test below does the same for a width of
        // one.
        if (d.y1 != d.y0) {
            Blend(g, x, d.y1, colour, mode);
        }
    }
    for (int y = d.y0 + 1; y < d.y1; ++y) {
        Blend(g, d.x0, y, colour, mode);
        if (d.x1 != d.x0) {
            Blend(g, d.x1, y, colour, mode);
        }
    }
}

void GfxPaintRect(Gfx& g, const GfxRect& r) {
    BlendRect(g, DeviceRect(g, r), g.state.penColor, g.state.penMode);
}

// Uses the background colour and ignores the pen mode.
void GfxEraseRect(Gfx& g, const GfxRect& r) {
    BlendRect(g, DeviceRect(g, r), g.state.backColor, kModeReplace);
}

// Inverting is an exclusive-or with every colour bit.
void GfxInvertRect(Gfx& g, const GfxRect& r) {
    // A second call restores the picture: with maxColor 15, colour 5 becomes 10 and then 5 again.
    BlendRect(g, DeviceRect(g, r), g.model.maxColor, kModeXor);
}

void GfxFrameOval(Gfx& g, const GfxRect& r) {
    for (const GfxPoint& p : EllipsePoints(DeviceRect(g, r))) {
        Blend(g, p.x, p.y, g.state.penColor, g.state.penMode);
    }
}

void GfxErasePolygon(Gfx& g, int count, const GfxPolygonHeader* headers, const GfxPoint* points) {
    std::vector<GfxPoint> poly;
    for (int k = 0; k < count; ++k) {
        poly.clear();
        for (int i = headers[k].first; i <= headers[k].last; ++i) {
            // Points are converted before filling, so the scanlines and edges work on the same
            // device pixels.
            poly.push_back(GfxPoint{static_cast<int16_t>(ToDeviceX(g, points[i].x)),
                                    static_cast<int16_t>(ToDeviceY(g, points[i].y))});
        }
        // A header whose last index is below its first yields no points and is skipped, as
        // FillPolygon reads the first point.
        if (!poly.empty()) {
            FillPolygon(g, poly, g.state.backColor);
        }
    }
}
