#pragma once
// The CP437 character set in 8 x 14 glyphs, converted from a console font when the program is
// built. Row 0 is the top of the cell; bit 7 of a row is its leftmost pixel.

#include <cstdint>

constexpr int kGlyphHeight = 14;
constexpr int kGlyphWidth = 8;
// The row holding the bottom of the capital letters: text is drawn with this row on the pen's y.
constexpr int kBaselineRow = 11;
// The cell spans pen y - kCellAscent .. pen y + kCellDescent.
constexpr int kCellAscent = kBaselineRow;
constexpr int kCellDescent = kGlyphHeight - 1 - kBaselineRow;

// Row `row` (0..13) of the glyph of `code`.
uint8_t GlyphRow(uint8_t code, int row);

// Whether pixel `column` of a cell `cellWidth` wide is set in that row. On 9-pixel cells the
// ninth column repeats the eighth for the line-drawing characters 0xC0..0xDF, so their lines
// join from cell to cell; for every other character it stays blank.
bool GlyphPixel(uint8_t code, int row, int column, int cellWidth);
