/*
 * Tests how the differences between two Surfaces become a Damage, a list of rectangles, and how
 * that list brings copies up to date. TakeChanges compares the picture with a kept copy, updates
 * that copy and records the damage; CopyDamaged then carries the same damage to a second copy. A
 * pixel-by-pixel comparison shows whether the rectangles miss a change, and kMostRects bounds how
 * many there may be.
 */
#include "host/picture_damage.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace {

// Right() and Bottom() are exclusive: the rectangle {123, 45, 1, 1} covers x 123 and y 45, but not
// 124 or 46.
bool Covered(const Damage& damage, int x, int y) {
    for (const PixelRect& r : damage.Rects()) {
        if (x >= r.x && x < r.Right() && y >= r.y && y < r.Bottom()) {
            return true;
        }
    }
    return false;
}

// Pixels lie in 0 to 15. The changes below XOR them with values other than zero, so a touched
// pixel differs from before whatever it held.
Surface RandomPicture(std::mt19937& random) {
    Surface picture(720, 348);
    for (uint8_t& pixel : picture.pixels) {
        pixel = static_cast<uint8_t>(random() % 16);
    }
    return picture;
}

// The changes a program makes between two looks of the window: each is found, covered and
// copied, and a second copy brought up to date from the damage alone matches too.
TEST(PictureDamage, EveryChangeIsFoundCoveredAndCopied) {
    struct Change {
        const char* what;
        std::function<void(Surface&)> make;
    } changes[] = {
        {"nothing", [](Surface&) {}},
        {"one dot", [](Surface& p) { p.At(400, 200) ^= 1; }},
        {"the corners",
         [](Surface& p) {
             p.At(0, 0) ^= 1;
             p.At(719, 0) ^= 2;
             p.At(0, 347) ^= 3;
             p.At(719, 347) ^= 4;
         }},
        {"a text line and a far dot",
         [](Surface& p) {
             for (int y = 330; y < 344; ++y) {
                 for (int x = 9; x < 90; ++x) {
                     p.At(x, y) ^= 7;
                 }
             }
             p.At(700, 10) ^= 5;
         }},
        {"dots on every second row",
         [](Surface& p) {
             // Row y gets its dot at y * 7 modulo 720: row 2 at 14, row 104 at 8. Unless some are
             // joined, these 174 dots need 174 rectangles.
             for (int y = 0; y < 348; y += 2) {
                 p.At((y * 7) % 720, y) ^= 1;
             }
         }},
        {"the whole picture",
         [](Surface& p) {
             for (uint8_t& pixel : p.pixels) {
                 pixel ^= 8;
             }
         }},
    };
    std::mt19937 random(530);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const Surface before = RandomPicture(random);
        Surface picture = before;
        change.make(picture);
        Surface kept = before;
        // TakeChanges updates kept itself, but second is updated through the rectangles alone, so
        // damage that is too small shows up here.
        Surface second = before;
        Damage damage;
        TakeChanges(picture, kept, damage);
        EXPECT_EQ(kept.pixels, picture.pixels);
        EXPECT_LE(damage.Rects().size(), Damage::kMostRects);
        EXPECT_EQ(damage.Empty(), picture.pixels == before.pixels);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                if (picture.At(x, y) != before.At(x, y)) {
                    ASSERT_TRUE(Covered(damage, x, y)) << "pixel " << x << "," << y;
                }
            }
        }
        CopyDamaged(picture, second, damage);
        EXPECT_EQ(second.pixels, picture.pixels);
    }
}

// A dot changes only its own place; a picture of another size replaces the copy whole.
TEST(PictureDamage, ADotIsItsOwnRectangleAndANewSizeIsAll) {
    Surface picture(720, 348);
    Surface kept = picture;
    picture.At(123, 45) = 9;
    Damage damage;
    TakeChanges(picture, kept, damage);
    ASSERT_EQ(damage.Rects().size(), 1u);
    EXPECT_EQ(damage.Rects().front(), (PixelRect{123, 45, 1, 1}));

    Surface larger(640, 480);
    // Without this the dot's rectangle could be counted together with the one for the new size.
    damage.Clear();
    TakeChanges(larger, kept, damage);
    EXPECT_EQ(kept.width, 640);
    EXPECT_EQ(kept.pixels, larger.pixels);
    ASSERT_EQ(damage.Rects().size(), 1u);
    EXPECT_EQ(damage.Rects().front(), (PixelRect{0, 0, 640, 480}));
}

}  // namespace
