/*
 * Encodes an indexed picture as a PNG held in memory. The colour numbers are first expanded
 * through the palette to packed RGB bytes, which libpng's simplified write interface then encodes.
 */
#include "gfx/png_image.h"

#include <png.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> RgbOf(const Surface& picture, const Palette& palette) {
    std::vector<uint8_t> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (uint8_t colour : picture.pixels) {
        // Colour numbers beyond the palette do not occur on any display; show them black.
        Rgb c = colour < palette.size() ? palette[colour] : Rgb{};
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
    return rgb;
}

}  // namespace

std::string PngImageOf(const Surface& picture, const Palette& palette) {
    return PngImageOfRgb(picture.width, picture.height, RgbOf(picture, palette));
}

// `rgb` must hold width * height * 3 bytes; the size is not checked here. The zero row stride
// passed to libpng means rows without padding.
std::string PngImageOfRgb(int width, int height, const std::vector<uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    std::string bytes;
    // The first call only measures the encoded size.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr) != 0) {
        bytes.resize(size);
        // `size` goes in as the buffer's capacity and comes back as the bytes written, so the
        // resize below trims any excess, or empties the result on failure.
        const bool written =
            png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
        bytes.resize(written ? size : 0);
    }
    png_image_free(&image);
    return bytes;
}
