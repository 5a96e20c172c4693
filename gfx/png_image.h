#pragma once
// A picture as the bytes of an RGB PNG file, one pixel per device pixel, in the palette's
// colours: what screenshots and the screen pictures of PrintScreen hold.

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/surface.h"

// Empty when the picture cannot be encoded.
std::string PngImageOf(const Surface& picture, const Palette& palette);

// The PNG of `width` x `height` pixels given as red, green and blue bytes, row by row; empty
// when it cannot be encoded.
std::string PngImageOfRgb(int width, int height, const std::vector<uint8_t>& rgb);
