#pragma once
// Records shared by the graphics layer and its callers.

#include <cstdint>

struct GfxRect {
    int16_t x0 = 0;  // left
    int16_t y0 = 0;  // top
    int16_t x1 = 0;  // right
    int16_t y1 = 0;  // bottom
    bool operator==(const GfxRect&) const = default;
};

struct GfxPoint {
    int16_t x = 0;
    int16_t y = 0;
    bool operator==(const GfxPoint&) const = default;
};

// First and last index into a GfxPoint array, and the polygon's bounding rectangle.
struct GfxPolygonHeader {
    int16_t first = 0;
    int16_t last = 0;
    GfxRect bounds;
};

// A keyboard event: character code (0 for extended keys), scan code and the BIOS clock tick
// at which it was read. Polling without a key still sets the stamp.
struct GfxEvent {
    uint8_t charCode = 0;
    uint8_t scanCode = 0;
    uint16_t stamp = 0;

    // Character code in the low byte, scan code in the high byte.
    uint16_t KeyWord() const { return static_cast<uint16_t>(charCode | (scanCode << 8)); }
    static GfxEvent FromKeyWord(uint16_t word, uint16_t stamp) {
        return GfxEvent{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8), stamp};
    }
};

// Pen and text modes.
enum GfxMode : int16_t {
    kModeReplace = 0,
    kModeOr = 1,
    kModeXor = 2,
    kModeErase = 3,   // clears the pen colour's bits
    kModeInvert = 4,  // inverted replace
};

// Page numbers of GfxSetDisplayPage / GfxSetDrawPage.
constexpr int16_t kTextScreenPage = 0;
constexpr int16_t kGraphicsPage0 = 256;
constexpr int16_t kGraphicsPage1 = 257;

// GfxCharMetric codes.
constexpr int16_t kMetricCellWidth = 86;
constexpr int16_t kMetricLineHeight = 88;
