/*
 * Tests that PictureScaler gives the same window pixels whether it scales the whole area or just a
 * part, and that its two filters produce known colours. Configure fixes the picture size, the
 * window area and the filter; Affected then turns a changed picture rectangle into the window
 * rectangle to redraw, and Scale fills a buffer for such a rectangle. The whole scaling before and
 * after a change serves as the reference for the part scaled alone.
 */
#include "host/picture_scaler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Pixels are opaque, with the alpha byte at 0xFF and random colour below it, and are stored row by
// row without gaps, so pixel x, y is at y * width + x.
Argb32Frame RandomPicture(int width, int height, std::mt19937& random) {
    Argb32Frame picture{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        picture.pixels.push_back(0xFF000000u | (random() & 0xFFFFFFu));
    }
    return picture;
}

// The whole area scaled, in a buffer of the area's size.
std::vector<uint32_t> ScaledWhole(const PictureScaler& scaler, const Argb32Frame& picture) {
    const PixelRect& area = scaler.Area();
    std::vector<uint32_t> out(static_cast<size_t>(area.width) * area.height);
    // The last argument is the length of a buffer row in bytes, not pixels: 3840 for an area 960
    // wide.
    scaler.Scale(picture, area, out.data(), area.width * sizeof(uint32_t));
    return out;
}

// The picture's size, and the area of the window it is scaled into. Areas that do not start at 0,
// 0 catch a mix-up of window coordinates and positions within the area.
struct ScaleCase {
    int width, height;
    PixelRect area;
};

// A window redraws only the window pixels a change of the picture affects, each scaled alone:
// they must be exactly the whole scaling's there, and every window pixel the change altered
// must be among them. Both filters, scaled up and down, by whole and by odd factors.
TEST(PictureScaler, ARedrawnPartIsExactlyTheWholeScalingThere) {
    std::mt19937 random(785);
    const ScaleCase cases[] = {
        {720, 348, {0, 0, 960, 720}}, {720, 348, {20, 0, 1000, 750}}, {640, 480, {5, 7, 333, 250}},
        {37, 23, {3, 1, 74, 46}},     {37, 23, {0, 0, 111, 70}},      {720, 348, {0, 0, 320, 240}},
    };
    for (ScaleFilter filter : {ScaleFilter::Nearest, ScaleFilter::Linear}) {
        for (const ScaleCase& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " into " +
                         std::to_string(c.area.width) + "x" + std::to_string(c.area.height) +
                         (filter == ScaleFilter::Linear ? ", linear" : ", nearest"));
            PictureScaler scaler;
            scaler.Configure(c.width, c.height, c.area, filter);
            Argb32Frame picture = RandomPicture(c.width, c.height, random);
            // The picture keeps its changes from one trial to the next, so the scaling before the
            // change is computed anew each time.
            for (int trial = 0; trial < 20; ++trial) {
                const std::vector<uint32_t> before = ScaledWhole(scaler, picture);
                const int x = static_cast<int>(random() % c.width);
                const int y = static_cast<int>(random() % c.height);
                // The rectangle stays inside the picture: at x 719 of 720 the width can only be 1.
                // Its height is 1 to 3 rows, fewer at the bottom edge.
                const PixelRect changed{x, y, 1 + static_cast<int>(random() % (c.width - x)),
                                        1 + static_cast<int>(random() % std::min(3, c.height - y))};
                for (int row = changed.y; row < changed.Bottom(); ++row) {
                    for (int column = changed.x; column < changed.Right(); ++column) {
                        // Flipping the top bit moves each colour channel by 128 and leaves alpha
                        // alone, a step large enough to show even where a filter gives the pixel a
                        // small weight.
                        picture.pixels[static_cast<size_t>(row) * c.width + column] ^= 0x00808080u;
                    }
                }
                const std::vector<uint32_t> after = ScaledWhole(scaler, picture);
                // Scaled down, a change may fall between the window pixels' samples.
                const PixelRect affected = scaler.Affected(changed);
                std::vector<uint32_t> part(static_cast<size_t>(affected.width) * affected.height);
                scaler.Scale(picture, affected, part.data(), affected.width * sizeof(uint32_t));
                for (int wy = 0; wy < c.area.height; ++wy) {
                    for (int wx = 0; wx < c.area.width; ++wx) {
                        const size_t i = static_cast<size_t>(wy) * c.area.width + wx;
                        // Affected answers in window coordinates, so the area's corner is added:
                        // with the area at 20, 0, column 0 of the buffer is window column 20.
                        const int px = c.area.x + wx;
                        const int py = c.area.y + wy;
                        const bool inside = px >= affected.x && px < affected.Right() &&
                                            py >= affected.y && py < affected.Bottom();
                        if (inside) {
                            // The part's buffer starts at the corner of the affected rectangle,
                            // hence the subtraction, and its rows are as long as that rectangle is
                            // wide.
                            ASSERT_EQ(part[static_cast<size_t>(py - affected.y) * affected.width +
                                           (px - affected.x)],
                                      after[i])
                                << "window pixel " << px << "," << py << " scaled alone";
                        } else {
                            ASSERT_EQ(before[i], after[i]) << "window pixel " << px << "," << py
                                                           << " changed outside the part redrawn";
                        }
                    }
                }
            }
        }
    }
}

// What each filter makes of a few small pictures: the nearest pixel's colour, or the colours
// between the two nearest, the edges taking the edge pixel's.
TEST(PictureScaler, EachFilterTakesItsPixels) {
    const Argb32Frame blackWhite{2, 1, {0xFF000000u, 0xFFFFFFFFu}};
    // Blending equal colours must give the same colour back, so weights that do not add up to one,
    // or a loss in rounding, would show here.
    const Argb32Frame uniform{3, 3, std::vector<uint32_t>(9, 0xFF336699u)};
    struct Case {
        const Argb32Frame& picture;
        PixelRect area;
        ScaleFilter filter;
        // The linear values follow from sampling at pixel centres. Two pixels across four put the
        // samples at -0.25, 0.25, 0.75 and 1.25; the outer ones are held to the edge, the inner
        // ones give 255 * 0.25 = 63 (0x3F) and 255 * 0.75 = 191 (0xBF), fractions dropped. Two
        // pixels into one sample at 0.5, which gives 127 (0x7F).
        std::vector<uint32_t> rows;  // the scaled area, row by row
    } cases[] = {
        {blackWhite,
         {0, 0, 4, 1},
         ScaleFilter::Nearest,
         {0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        {blackWhite,
         {0, 0, 4, 1},
         ScaleFilter::Linear,
         {0xFF000000u, 0xFF3F3F3Fu, 0xFFBFBFBFu, 0xFFFFFFFFu}},
        {blackWhite, {0, 0, 1, 1}, ScaleFilter::Linear, {0xFF7F7F7Fu}},
        {uniform,
         {0, 0, 2, 2},
         ScaleFilter::Linear,
         {0xFF336699u, 0xFF336699u, 0xFF336699u, 0xFF336699u}},
    };
    for (const Case& c : cases) {
        PictureScaler scaler;
        scaler.Configure(c.picture.width, c.picture.height, c.area, c.filter);
        EXPECT_EQ(ScaledWhole(scaler, c.picture), c.rows)
            << c.picture.width << "x" << c.picture.height << " into " << c.area.width << "x"
            << c.area.height << (c.filter == ScaleFilter::Linear ? ", linear" : ", nearest");
    }
}

}  // namespace
