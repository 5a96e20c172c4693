/*
 * Checks ConvertToArgb32, which turns palette indices into opaque 32-bit pixels, once into a frame
 * compared pixel by pixel and once into a caller's buffer with padded rows.
 */
#include "host/argb_frame.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Every pixel against a plain look-up, over widths that end on and off a 16-pixel block.
TEST(ArgbFrame, EveryPixelTakesItsPaletteColour) {
    const Palette palette = ClassicPalette();
    // The fixed seed repeats the same pixels on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int width : {1, 15, 16, 17, 720, 643}) {
        Surface picture(width, 3);
        for (uint8_t& pixel : picture.pixels) {
            pixel = static_cast<uint8_t>(random() % 16);
        }
        Argb32Frame frame;
        ConvertToArgb32(picture, palette, frame);
        ASSERT_EQ(frame.pixels.size(), picture.pixels.size());
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            const Rgb& c = palette[picture.pixels[i]];
            const uint32_t expected =
                0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
            ASSERT_EQ(frame.pixels[i], expected) << "width " << width << " pixel " << i;
        }
    }
}

TEST(ArgbFrame, RowsLandAtTheirPitch) {
    Surface picture(2, 2);
    picture.pixels = {1, 2, 3, 4};
    // Rows of two pixels at a pitch of five: the first fills 0 and 1, the second 5 and 6, and 2 to
    // 4 are padding.
    std::vector<uint32_t> texture(2 * 5, 0);
    ConvertToArgb32(picture, ClassicPalette(), texture.data(), 5 * sizeof(uint32_t));
    EXPECT_NE(texture[5], 0u) << "second row starts at the pitch";
    EXPECT_EQ(texture[2], 0u) << "the padding after a row is left alone";
    EXPECT_EQ(texture[6] & 0xFFFFFF, 0xAA0000u) << "colour 4 is red";
}

}  // namespace
