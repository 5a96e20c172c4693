/*
 * Looks up rows and single pixels in a glyph table indexed by character code, and carries
 * line-drawing glyphs on into the columns beyond the glyph's own width.
 */
#include "gfx/font.h"

namespace {

const uint8_t kGlyphRows[256][kGlyphHeight] = {
#include "cp437_font.inc"
};

constexpr uint8_t kFirstLineDrawing = 0xC0;
constexpr uint8_t kLastLineDrawing = 0xDF;

}  // namespace

uint8_t GlyphRow(uint8_t code, int row) {
    return kGlyphRows[code][row];
}

bool GlyphPixel(uint8_t code, int row, int column, int cellWidth) {
    if (column >= kGlyphWidth) {
        const bool extends =
            cellWidth > kGlyphWidth && code >= kFirstLineDrawing && code <= kLastLineDrawing;
        // Asks for a column inside the glyph, so it recurses only once.
        return extends && GlyphPixel(code, row, kGlyphWidth - 1, cellWidth);
    }
    return (GlyphRow(code, row) & (0x80 >> column)) != 0;
}
