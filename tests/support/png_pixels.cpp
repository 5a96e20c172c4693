/*
 * Reads the header first through libpng's simplified interface, so that the pixel buffer can be
 * sized before decoding.
 */
#include "tests/support/png_pixels.h"

#include <png.h>

RgbImage ReadPng(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    RgbImage result;
    // The size depends on the format set above: three bytes a pixel for RGB.
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr) == 0) {
        return {};
    }
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    return result;
}
