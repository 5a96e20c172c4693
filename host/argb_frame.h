#pragma once
// The program's 8-bit indexed picture as the 32-bit ARGB pixels a window texture takes, one
// palette look-up per pixel.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/surface.h"
#include "host/pixel_rect.h"

// Writes `picture` into `out` as 0xAARRGGBB pixels, rows `pitchBytes` apart.
void ConvertToArgb32(const Surface& picture, const Palette& palette, uint32_t* out,
                     size_t pitchBytes);

// A picture converted into memory of its own.
struct Argb32Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // row-major
};
void ConvertToArgb32(const Surface& picture, const Palette& palette, Argb32Frame& frame);
// Converts only the pixels of `rect` into `frame`, which holds a picture of the same size.
void ConvertToArgb32(const Surface& picture, const Palette& palette, const PixelRect& rect,
                     Argb32Frame& frame);
