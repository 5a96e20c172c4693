// Draws the program's icon from a picture of its own screen: a square of the screenshot, made
// smaller by whole blocks of pixels.
//
//   icongen <screen.png> <x> <y> <side> <size> <out.png>
//
// The square of `side` pixels at (x, y) becomes `size` x `size` pixels; `side` must be a whole
// multiple of `size`. Each block of the square becomes its brightest pixel, not their mean: the
// screen draws its traces and points one pixel wide on black, and a mean would fade them away.

#include <png.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/safe_file.h"
#include "gfx/png_image.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // three bytes a pixel, row by row
};

struct Square {
    int x = 0;
    int y = 0;
    int side = 0;
};

std::optional<Picture> ReadPng(const std::string& path, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = "cannot read " + path + ": " + image.message;
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        error = "cannot read " + path + ": " + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

int Brightness(const uint8_t* pixel) {
    return pixel[0] + pixel[1] + pixel[2];
}

// The brightest pixel of the block of `block` x `block` pixels at (x, y).
const uint8_t* BrightestOf(const Picture& p, int x, int y, int block) {
    const uint8_t* best = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
    for (int dy = 0; dy < block; ++dy) {
        for (int dx = 0; dx < block; ++dx) {
            const uint8_t* pixel = &p.rgb[(static_cast<size_t>(y + dy) * p.width + x + dx) * 3];
            if (Brightness(pixel) > Brightness(best)) {
                best = pixel;
            }
        }
    }
    return best;
}

Picture Reduce(const Picture& screen, const Square& square, int size) {
    const int block = square.side / size;
    Picture icon{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 3)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint8_t* pixel =
                BrightestOf(screen, square.x + x * block, square.y + y * block, block);
            std::copy(pixel, pixel + 3, &icon.rgb[(static_cast<size_t>(y) * size + x) * 3]);
        }
    }
    return icon;
}

std::optional<int> Number(const std::string& text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

int Fail(const std::string& message) {
    std::cerr << "icongen: " << message << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "usage: icongen <screen.png> <x> <y> <side> <size> <out.png>\n";
        return 2;
    }
    const auto x = Number(argv[2]);
    const auto y = Number(argv[3]);
    const auto side = Number(argv[4]);
    const auto size = Number(argv[5]);
    if (!x || !y || !side || !size || *size == 0 || *side % *size != 0) {
        return Fail("the side must be a whole multiple of the size, both above 0");
    }
    std::string error;
    const auto screen = ReadPng(argv[1], error);
    if (!screen) {
        return Fail(error);
    }
    if (*x + *side > screen->width || *y + *side > screen->height) {
        return Fail("the square does not fit in the " + std::to_string(screen->width) + " x " +
                    std::to_string(screen->height) + " screen");
    }
    const Picture icon = Reduce(*screen, Square{*x, *y, *side}, *size);
    const std::string bytes = PngImageOfRgb(icon.width, icon.height, icon.rgb);
    if (bytes.empty()) {
        return Fail("cannot encode the icon");
    }
    const FileOutcome written = WriteFileSafely(argv[6], bytes);
    if (!written.ok) {
        return Fail(written.message);
    }
    return 0;
}
