#pragma once
// The sketch of the link screen: the counter on the left, joined by three lines to three cards
// on the right (RS-232 at the top, the National Instruments card in the middle, the Capital
// Equipment card at the bottom), each card with its label.

#include <string_view>

#include "gfx/gfx.h"

namespace ql5con {

void DrawLinkSketch(Gfx& g);
// Clears the sketch but for the counter, the middle line and the middle card.
void KeepMiddleCard(Gfx& g);
// Replaces the middle card's label (clearing up to `eraseBottom`) by `label` from (x, y).
void RelabelMiddleCard(Gfx& g, int eraseBottom, int x, int y, std::string_view label);

}  // namespace ql5con
