#pragma once
// The pixels of a PNG file, decoded to 8-bit RGB, for comparing pictures by what they show
// rather than by their bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // three bytes a pixel, rows from the top

    std::array<uint8_t, 3> At(int x, int y) const {
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
};

// The picture in `path`; an empty one (0 x 0) when the file cannot be read as a PNG.
RgbImage ReadPng(const std::filesystem::path& path);
