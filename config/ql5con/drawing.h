#pragma once
// Drawing helpers of the configuration program's screens, in layout coordinates.

#include <string_view>

#include "gfx/gfx.h"

namespace ql5con {

// The x of the middle of the layout, on which centred texts are centred.
constexpr int kCentreX = 360;

// `text` from (x, y), its left edge and baseline, in text mode `mode`; the pen is left after it.
void TextAt(Gfx& g, int x, int y, std::string_view text, GfxMode mode);
// `text` centred on kCentreX at y; the pen is left after it.
void CentredText(Gfx& g, int y, std::string_view text, GfxMode mode);

// The dialogue box: painted in the pen colour, with a one-pixel line cleared 4 pixels inside its
// edge.
void PaintBox(Gfx& g, GfxRect box);

void FrameAt(Gfx& g, int x0, int y0, int x1, int y1);
void EraseAt(Gfx& g, int x0, int y0, int x1, int y1);
void LineAt(Gfx& g, int x0, int y0, int x1, int y1);

}  // namespace ql5con
