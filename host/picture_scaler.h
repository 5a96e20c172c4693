#pragma once
// The picture scaled into an area of the window, by the nearest picture pixel or linearly
// between the four nearest. Every window pixel depends only on its own place and the picture,
// so a part scaled alone is exactly what scaling the whole would have given there: a window can
// redraw only what changed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/argb_frame.h"
#include "host/pixel_rect.h"

enum class ScaleFilter { Nearest, Linear };

class PictureScaler {
  public:
    // A picture of `width` x `height` pixels into `area` (window pixels).
    void Configure(int width, int height, const PixelRect& area, ScaleFilter filter);
    const PixelRect& Area() const { return area_; }

    // The window pixels of the area whose values depend on the picture's pixels in `changed`.
    PixelRect Affected(const PixelRect& changed) const;

    // Writes the window pixels of `target` (inside the area) as 0xAARRGGBB, rows `pitchBytes`
    // apart, from `out` on for the target's top left pixel.
    void Scale(const Argb32Frame& picture, const PixelRect& target, uint32_t* out,
               size_t pitchBytes) const;

  private:
    // Where one window column or row takes its picture pixels: `first`, and `second` weighted
    // by `weight` / 256 (the nearest filter takes `first` alone).
    struct Sample {
        int first = 0;
        int second = 0;
        uint32_t weight = 0;
    };
    static std::vector<Sample> Samples(int pictureSize, int areaSize, ScaleFilter filter);

    PixelRect area_;
    ScaleFilter filter_ = ScaleFilter::Nearest;
    int width_ = 0;
    int height_ = 0;
    std::vector<Sample> columns_;  // one per column of the area
    std::vector<Sample> rows_;     // one per row of the area
};
