// Text in the CP437 font at the pen, in the five text modes, in both directions.

#include <cstring>
#include <string_view>

#include "gfx/font.h"
#include "gfx/gfx.h"
#include "gfx/gfx_internal.h"

using namespace gfx_internal;

namespace {

constexpr int kMaxStringLength = 127;
constexpr int kReversedDirection = 1800;
constexpr int kCentred = 1;

bool Reversed(const Gfx& g) {
    return g.state.direction == kReversedDirection;
}

// One pixel of a character cell by the text mode: opaque modes paint the whole cell, the others
// only the glyph's pixels.
void TextPixel(Gfx& g, int x, int y, bool ink) {
    const GfxState& s = g.state;
    switch (s.textMode) {
        case kModeOr:
        case kModeXor:
        case kModeErase:
            if (ink) {
                Blend(g, x, y, s.penColor, s.textMode);
            }
            return;
        case kModeInvert:
            Blend(g, x, y, ink ? s.backColor : s.penColor, kModeReplace);
            return;
        default:
            Blend(g, x, y, ink ? s.penColor : s.backColor, kModeReplace);
            return;
    }
}

bool CellInsideClip(const Gfx& g, int penX, int penY) {
    const GfxRect& c = g.state.clip;
    return penX >= c.x0 && penX + g.model.cellWidth - 1 <= c.x1 && penY - kCellAscent >= c.y0 &&
           penY - kCellAscent + kGlyphHeight - 1 <= c.y1;
}

// The opaque modes in the usual case, an upright cell wholly inside the clip rectangle, write
// the cell's rows straight into the page.
void DrawOpaqueCell(Gfx& g, uint8_t code, int penX, int penY) {
    const GfxState& s = g.state;
    const bool inverse = s.textMode == kModeInvert;
    const auto ink = static_cast<uint8_t>((inverse ? s.backColor : s.penColor) & g.model.maxColor);
    const auto paper =
        static_cast<uint8_t>((inverse ? s.penColor : s.backColor) & g.model.maxColor);
    const int cell = g.model.cellWidth;
    for (int row = 0; row < kGlyphHeight; ++row) {
        uint8_t* pixel = &g.Target().At(penX, penY - kCellAscent + row);
        for (int column = 0; column < cell; ++column) {
            pixel[column] = GlyphPixel(code, row, column, cell) ? ink : paper;
        }
    }
    ++g.generation;
}

// One character cell at the pen, the glyph's baseline row on the pen's y. Reversed text is the
// upright cell turned half a circle about the pen, which puts it in the cell to the left of the
// pen, hanging below the baseline.
void DrawGlyph(Gfx& g, uint8_t code, int penX, int penY) {
    if (code == 0) {
        return;
    }
    const bool reversed = Reversed(g);
    const bool opaque = g.state.textMode == kModeReplace || g.state.textMode == kModeInvert;
    if (opaque && !reversed && CellInsideClip(g, penX, penY)) {
        DrawOpaqueCell(g, code, penX, penY);
        return;
    }
    const int cell = g.model.cellWidth;
    for (int row = 0; row < kGlyphHeight; ++row) {
        for (int column = 0; column < cell; ++column) {
            const int dy = row - kCellAscent;
            const int x = reversed ? penX - 1 - column : penX + column;
            const int y = reversed ? penY - dy : penY + dy;
            TextPixel(g, x, y, GlyphPixel(code, row, column, cell));
        }
    }
}

// Draws `count` characters from the pen (or centred on it) and leaves the pen after them.
void DrawCharacters(Gfx& g, const char* text, int count) {
    const int step = Reversed(g) ? -g.model.cellWidth : g.model.cellWidth;
    int x = g.state.penX;
    if (g.state.alignH == kCentred) {
        x -= step * count / 2;
    }
    const int y = g.state.penY;
    g.host.NoteString(LayoutOfDeviceX(g, x), LayoutOfDeviceY(g, y), g.state.penColor,
                      std::string_view(text, static_cast<size_t>(count)));
    for (int i = 0; i < count; ++i) {
        DrawGlyph(g, static_cast<uint8_t>(text[i]), x, y);
        x += step;
    }
    g.state.penX = x;
}

}  // namespace

void GfxDrawString(Gfx& g, const char* text) {
    DrawCharacters(g, text, static_cast<int>(strnlen(text, kMaxStringLength)));
}

void GfxDrawStringPart(Gfx& g, const char* text, int first, int count) {
    if (count > 0) {
        DrawCharacters(g, text + first, count);
    }
}

void GfxDrawChar(Gfx& g, char c) {
    DrawCharacters(g, &c, 1);
}

int16_t GfxStringWidth(Gfx& g, const char* text) {
    const int length = static_cast<int>(strnlen(text, kMaxStringLength));
    return static_cast<int16_t>(LengthFromDeviceX(g, length * g.model.cellWidth));
}

int16_t GfxCharMetric(Gfx& g, int code) {
    switch (code) {
        case kMetricCellWidth:
            return static_cast<int16_t>(LengthFromDeviceX(g, g.model.cellWidth));
        case kMetricLineHeight:
            return static_cast<int16_t>(LengthFromDeviceY(g, kGlyphHeight));
        default:
            return 0;
    }
}
