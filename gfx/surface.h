#pragma once
// An 8-bit indexed picture and the palette that gives its colour numbers their RGB values.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row-major, one colour number per pixel

    Surface() = default;
    Surface(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};
using Palette = std::array<Rgb, 16>;

// The sixteen colours of a PC colour display, and the two of a monochrome one.
Palette ClassicPalette();
Palette MonochromePalette();
