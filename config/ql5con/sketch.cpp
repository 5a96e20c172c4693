/*
 * The sketch is built from fixed coordinates that the later erasures depend on: moving a card,
 * line or label means checking the rectangles in KeepMiddleCard and RelabelMiddleCard too.
 */
#include "config/ql5con/sketch.h"

#include "config/ql5con/drawing.h"

namespace ql5con {

namespace {

constexpr int kCardX = 500;
constexpr int kCardBottoms[] = {190, 260, 330};

void DrawCounter(Gfx& g) {
    TextAt(g, 75, 270, "QL530", kModeReplace);
    FrameAt(g, 50, 243, 150, 260);
    FrameAt(g, 60, 246, 100, 251);
    GfxRect dial;
    GfxSetRect(dial, 110, 246, 122, 253);
    GfxFrameOval(g, dial);
}

// A card with its lower-left corner at (x, y): the board, its connector, a chip and a row of pins.
void DrawCard(Gfx& g, int x, int y) {
    FrameAt(g, x, y - 20, x + 100, y);
    FrameAt(g, x + 65, y - 16, x + 95, y - 4);
    FrameAt(g, x + 15, y - 16, x + 40, y - 12);
    LineAt(g, x + 70, y - 10, x + 90, y - 10);
    LineAt(g, x + 75, y - 12, x + 80, y - 12);
    for (int k = 5; k <= 55; k += 5) {
        LineAt(g, x + k, y - 4, x + k, y - 10);
    }
}

// The lines run from x 160 to 495, 5 pixels short of the cards, and end at y 188, 253 and 328,
// each within its card's height.
void DrawConnections(Gfx& g) {
    GfxMoveTo(g, 160, 248);
    GfxLineTo(g, 200, 248);
    GfxLineTo(g, 200, 188);
    GfxLineTo(g, 495, 188);
    LineAt(g, 160, 253, 495, 253);
    GfxMoveTo(g, 160, 258);
    GfxLineTo(g, 200, 258);
    GfxLineTo(g, 200, 328);
    GfxLineTo(g, 495, 328);
}

}  // namespace

void DrawLinkSketch(Gfx& g) {
    DrawCounter(g);
    for (int bottom : kCardBottoms) {
        DrawCard(g, kCardX, bottom);
    }
    DrawConnections(g);
    TextAt(g, 320, 185, "RS-232", kModeOr);
    TextAt(g, 210, 250, "National Instruments GPIB Card", kModeOr);
    TextAt(g, 230, 325, "Capital Equipment GPIB Card", kModeOr);
}

// The rectangles leave gaps around what stays: the counter ends at x 150, the middle line at y 253
// lies between 252 and 254, and the middle card, y 240 to 260, between 220 and 261.
void KeepMiddleCard(Gfx& g) {
    EraseAt(g, 200, 160, 719, 220);
    EraseAt(g, 200, 261, 719, 343);
    EraseAt(g, 151, 254, 205, 343);
    EraseAt(g, 151, 160, 201, 252);
}

// An eraseBottom beyond 253 would also cut the middle line, which is not redrawn here.
void RelabelMiddleCard(Gfx& g, int eraseBottom, int x, int y, std::string_view label) {
    EraseAt(g, 210, 240, 479, eraseBottom);
    TextAt(g, x, y, label, kModeReplace);
}

}  // namespace ql5con
