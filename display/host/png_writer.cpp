/*
 * Expands each colour number to three bytes through the palette and hands the finished rows to
 * libpng's simplified write call.
 */
#include "display/host/png_writer.h"

#include <png.h>

#include <vector>

PngWritten WritePng(const std::string& path, const Surface& picture, const Palette& palette) {
    std::vector<uint8_t> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (uint8_t colour : picture.pixels) {
        // Colour numbers beyond the palette do not occur on any display; show them black.
        Rgb c = colour < palette.size() ? palette[colour] : Rgb{};
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    // Row stride 0 tells libpng that the rows follow one another without padding, as the loop
    // above laid them out.
    int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
    png_image_free(&image);
    return ok ? PngWritten::Ok : PngWritten::Failed;
}
