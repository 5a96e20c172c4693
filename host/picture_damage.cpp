/*
 * Finds the parts of a picture that differ from a kept copy and brings that copy up to date.
 * TakeChanges compares row by row and records bands in a Damage, whose list stays short by
 * merging; CopyDamaged can then apply the same rectangles to another copy of equal size.
 */
#include "host/picture_damage.h"

#include <algorithm>
#include <cstring>

void Damage::Add(const PixelRect& rect) {
    if (rect.Empty()) {
        return;
    }
    rects_.push_back(rect);
    // The seventeenth rectangle folds the list into one, which may also cover unchanged pixels.
    if (rects_.size() > kMostRects) {
        PixelRect all;
        for (const PixelRect& r : rects_) {
            all = Bounding(all, r);
        }
        rects_.assign(1, all);
    }
}

void Damage::Add(const Damage& other) {
    for (const PixelRect& rect : other.rects_) {
        Add(rect);
    }
}

void TakeChanges(const Surface& picture, Surface& kept, Damage& damage) {
    if (kept.width != picture.width || kept.height != picture.height) {
        kept = picture;
        damage.Add({0, 0, picture.width, picture.height});
        return;
    }
    const auto width = static_cast<size_t>(picture.width);
    PixelRect band;
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* from = &picture.pixels[y * width];
        uint8_t* to = &kept.pixels[y * width];
        if (std::memcmp(from, to, width) == 0) {
            damage.Add(band);
            band = {};
            continue;
        }
        size_t first = 0;
        // Needs no bound, since memcmp found a difference in this row. Changes at columns 3 and 7
        // give first 3, last 7 and width 5.
        while (from[first] == to[first]) {
            ++first;
        }
        size_t last = width - 1;
        while (from[last] == to[last]) {
            --last;
        }
        std::copy(from + first, from + last + 1, to + first);
        band = Bounding(band, {static_cast<int>(first), y, static_cast<int>(last - first + 1), 1});
    }
    // A band that reaches the bottom row has no equal row after it to close it.
    damage.Add(band);
}

void CopyDamaged(const Surface& picture, Surface& kept, const Damage& damage) {
    for (const PixelRect& rect : damage.Rects()) {
        for (int y = rect.y; y < rect.Bottom(); ++y) {
            const size_t start = static_cast<size_t>(y) * picture.width + rect.x;
            std::copy_n(&picture.pixels[start], rect.width, &kept.pixels[start]);
        }
    }
}
