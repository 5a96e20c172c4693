#include "bench/frame_conversion.h"

#include <array>
#include <cstddef>

void ConvertToArgb32(const Surface& picture, const Palette& palette, Argb32Frame& frame) {
    // Colour numbers are bytes: a full table keeps stray numbers from reading past the palette.
    std::array<uint32_t, 256> argb{};
    for (size_t i = 0; i < palette.size(); ++i) {
        const Rgb& c = palette[i];
        argb[i] = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    }
    frame.width = picture.width;
    frame.height = picture.height;
    frame.pixels.resize(picture.pixels.size());
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        frame.pixels[i] = argb[picture.pixels[i]];
    }
}
