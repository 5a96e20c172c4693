#pragma once
// The graphics layer: drawing into 8-bit indexed pages, text in a CP437 font, layout-to-device
// mapping, saved images and states, and the keyboard event queue. Every screen operation of the
// program goes through these functions.
//
// Coordinates: while layout coordinates are in use (a layout rectangle was set and
// GfxUseLayoutCoords is in force) positions are given in the layout space and mapped onto the
// device; otherwise they are device pixels. On the native 720 x 348 display no layout rectangle
// is set and the two coincide.

#include <array>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "gfx/gfx_types.h"
#include "gfx/host.h"
#include "gfx/surface.h"

enum class DisplayKind {
    Colour720x348,  // 16 colours, two graphics pages, display code 8 (layout not scaled)
    Colour640x480,  // 16 colours, one graphics page (layout mapped)
    Mono720x348,    // two colours, two graphics pages
};

struct DisplaySpec {
    int width;
    int height;
    int16_t deviceCode;
    int16_t maxColor;
    uint16_t capabilities;
    int graphicsPages;
    int cellWidth;  // device pixels per character cell
};
DisplaySpec SpecOf(DisplayKind kind);

// Everything GfxSaveState keeps.
struct GfxState {
    int penX = 0;  // device pixels
    int penY = 0;
    int16_t penColor = 15;
    int16_t backColor = 0;
    int16_t penMode = kModeReplace;
    int16_t textMode = kModeReplace;
    int16_t alignH = 0;
    int16_t alignV = 0;
    int16_t direction = 0;
    GfxRect clip;  // device pixels, inclusive
    bool layoutActive = false;
};
using GfxStateBuffer = GfxState;

constexpr size_t kEventQueueCapacity = 512;

// Where a queued event came from: typed on the host's keyboard, or posted by the program.
enum class EventSource { Live, Posted };
struct QueuedEvent {
    GfxEvent event;
    EventSource source;
};

struct Gfx {
    Gfx(DisplayKind kind, Host& host);

    DisplayKind kind;
    DisplaySpec model;
    Host& host;
    Palette palette;

    std::vector<Surface> pages;  // graphics pages 0 and (when present) 1, device size
    int drawPage = 0;
    int displayPage = -1;  // -1: the text screen is shown
    bool graphicsStarted = false;

    GfxRect layoutRect;  // layout space, set by GfxSetLayoutRect
    bool layoutDefined = false;
    GfxState state;

    std::deque<QueuedEvent> queue;
    std::vector<GfxEvent> heldBack;  // live keys that arrived while capture was off
    bool capture = false;
    bool eventsStopped = false;
    EventSource lastSource = EventSource::Live;  // of the event GfxReadEvent delivered last

    uint64_t generation = 0;  // grows with every change to any page or to the page shown

    Surface& Target() { return pages[drawPage]; }
    const Surface* Shown() const {
        return displayPage < 0 ? nullptr : &pages[static_cast<size_t>(displayPage)];
    }
};

// Start and end.
int16_t GfxDriverPresent(Gfx& g);  // negative when no driver is present
int16_t GfxDetectDisplay(Gfx& g);  // the device code of the display found
void GfxInitGraphics(Gfx& g, int16_t negatedDeviceCode);
uint16_t GfxQueryCapabilities(Gfx& g);  // bit 3, or bits 9, 7 and 6 together: a second page
int16_t GfxMaxColor(Gfx& g);
void GfxSetDisplayPage(Gfx& g, int16_t page);  // 0 text screen, 256 / 257 graphics pages
void GfxSetDrawPage(Gfx& g, int16_t page);
void GfxEndGraphics(Gfx& g);
void GfxStopEvents(Gfx& g);

// Coordinate spaces.
void GfxSetLayoutRect(Gfx& g, const GfxRect& layout);
void GfxUseDeviceCoords(Gfx& g);
void GfxUseLayoutCoords(Gfx& g);

// Rectangles.
void GfxRectToDevice(Gfx& g, GfxRect& r);
void GfxRectToLayout(Gfx& g, GfxRect& r);
void GfxScreenRect(Gfx& g, GfxRect& out);  // device coordinates
void GfxSetRect(GfxRect& r, int x0, int y0, int x1, int y1);
void GfxCopyRect(const GfxRect& from, GfxRect& to);
void GfxInsetRect(GfxRect& r, int dx, int dy);
void GfxOffsetRect(GfxRect& r, int dx, int dy);
void GfxCenterRect(const GfxPoint& centre, int width, int height, GfxRect& out);

// Pen.
void GfxMoveTo(Gfx& g, int x, int y);
void GfxMoveBy(Gfx& g, int dx, int dy);
void GfxGetPen(Gfx& g, int16_t& x, int16_t& y);
int16_t GfxGetPenX(Gfx& g);
int16_t GfxGetPenY(Gfx& g);
void GfxSetPenColor(Gfx& g, int colour);
void GfxSetBackColor(Gfx& g, int colour);
void GfxSetPenMode(Gfx& g, int mode);
void GfxSetClipRect(Gfx& g, const GfxRect& r);

// Drawing.
void GfxLineTo(Gfx& g, int x, int y);
void GfxPlotPoint(Gfx& g, int x, int y);
void GfxFrameRect(Gfx& g, const GfxRect& r);
void GfxPaintRect(Gfx& g, const GfxRect& r);
void GfxEraseRect(Gfx& g, const GfxRect& r);
void GfxInvertRect(Gfx& g, const GfxRect& r);
void GfxFrameOval(Gfx& g, const GfxRect& r);
void GfxErasePolygon(Gfx& g, int count, const GfxPolygonHeader* headers, const GfxPoint* points);

// Text, drawn on its baseline at the pen, which it advances.
void GfxDrawString(Gfx& g, const char* text);  // up to the first NUL, at most 127 characters
void GfxDrawStringPart(Gfx& g, const char* text, int first, int count);
void GfxDrawChar(Gfx& g, char c);
int16_t GfxStringWidth(Gfx& g, const char* text);
int16_t GfxCharMetric(Gfx& g, int code);  // 86 cell width, 88 line height
void GfxSetTextAlign(Gfx& g, int horizontal, int vertical);
void GfxSetTextMode(Gfx& g, int mode);
void GfxSetTextDirection(Gfx& g, int tenthsOfDegree);

// Saving and restoring.
int32_t GfxImageSize(Gfx& g, const GfxRect& r);
void GfxSaveImage(Gfx& g, const GfxRect& r, uint8_t* buffer);
void GfxRestoreImage(Gfx& g, const GfxRect& r, const uint8_t* buffer);
void GfxSaveState(Gfx& g, GfxStateBuffer& buffer);
void GfxRestoreState(Gfx& g, const GfxStateBuffer& buffer);

// Input.
int16_t GfxReadEvent(Gfx& g, int wait, GfxEvent& event);  // 0 when no key was delivered
void GfxPostEvent(Gfx& g, const GfxEvent& event);
void GfxSetEventCapture(Gfx& g, int on);

// Lets the host show the current picture, then waits for the next clock tick.
void GfxWaitForTick(Gfx& g);
