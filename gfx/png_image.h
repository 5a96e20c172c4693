#pragma once
// A picture as the bytes of an RGB PNG file, one pixel per device pixel, in the palette's
// colours: what screenshots and the screen pictures of PrintScreen hold.

#include <string>

#include "gfx/surface.h"

// Empty when the picture cannot be encoded.
std::string PngImageOf(const Surface& picture, const Palette& palette);
