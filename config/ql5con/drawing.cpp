/*
 * These helpers turn plain corner coordinates and string views into Gfx calls, so that the screens
 * need build no rectangles. Alignment and pen mode are set back to 0, 0 and replace after use;
 * text mode and pen position stay as the last call left them.
 */
#include "config/ql5con/drawing.h"

namespace ql5con {

namespace {

constexpr int kBoxEdgeInset = 4;

GfxRect Rect(int x0, int y0, int x1, int y1) {
    GfxRect r;
    GfxSetRect(r, x0, y0, x1, y1);
    return r;
}

}  // namespace

void TextAt(Gfx& g, int x, int y, std::string_view text, GfxMode mode) {
    GfxSetTextMode(g, mode);
    GfxMoveTo(g, x, y);
    GfxDrawStringPart(g, text.data(), 0, static_cast<int>(text.size()));
}

// TextAt sets no alignment of its own, so the centring must be undone here or later texts would
// shift.
void CentredText(Gfx& g, int y, std::string_view text, GfxMode mode) {
    GfxSetTextAlign(g, 1, 0);
    TextAt(g, kCentreX, y, text, mode);
    GfxSetTextAlign(g, 0, 0);
}

void PaintBox(Gfx& g, GfxRect box) {
    GfxPaintRect(g, box);
    GfxInsetRect(box, kBoxEdgeInset, kBoxEdgeInset);
    GfxSetPenMode(g, kModeErase);
    GfxFrameRect(g, box);
    GfxSetPenMode(g, kModeReplace);
}

void FrameAt(Gfx& g, int x0, int y0, int x1, int y1) {
    GfxFrameRect(g, Rect(x0, y0, x1, y1));
}

void EraseAt(Gfx& g, int x0, int y0, int x1, int y1) {
    GfxEraseRect(g, Rect(x0, y0, x1, y1));
}

void LineAt(Gfx& g, int x0, int y0, int x1, int y1) {
    GfxMoveTo(g, x0, y0);
    GfxLineTo(g, x1, y1);
}

}  // namespace ql5con
