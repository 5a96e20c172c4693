#pragma once
// Turning the program's 8-bit indexed picture into the 32-bit ARGB pixels a window texture
// takes, one palette look-up per pixel.

#include <cstdint>
#include <vector>

#include "display/surface.h"

struct Argb32Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // row-major, 0xAARRGGBB
};

void ConvertToArgb32(const Surface& picture, const Palette& palette, Argb32Frame& frame);
