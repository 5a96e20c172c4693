#include "host/picture_scaler.h"

#include <algorithm>

namespace {

constexpr uint32_t kWeightOne = 256;
constexpr uint32_t kRedBlue = 0x00FF00FFu;

// Between two pixels by `weight` / 256, two channels at a time: each result fits its 16 bits.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
    const uint32_t keep = kWeightOne - weight;
    const uint32_t redBlue = ((a & kRedBlue) * keep + (b & kRedBlue) * weight) >> 8;
    const uint32_t alphaGreen = ((a >> 8) & kRedBlue) * keep + ((b >> 8) & kRedBlue) * weight;
    return (redBlue & kRedBlue) | (alphaGreen & ~kRedBlue);
}

}  // namespace

// The centre of window pixel i lies at picture position (i + 0.5) * pictureSize / areaSize.
// Nearest: the picture pixel under it. Linear: the two picture pixels whose centres are on
// either side of it, clamped at the edges; positions in halves of 1 / areaSize, kept exact.
std::vector<PictureScaler::Sample> PictureScaler::Samples(int pictureSize, int areaSize,
                                                          ScaleFilter filter) {
    std::vector<Sample> samples(static_cast<size_t>(std::max(areaSize, 0)));
    const int64_t step = 2 * int64_t{areaSize};
    for (int i = 0; i < areaSize; ++i) {
        const int64_t centre = (2 * int64_t{i} + 1) * pictureSize;
        Sample& s = samples[static_cast<size_t>(i)];
        if (filter == ScaleFilter::Nearest) {
            s.first = static_cast<int>(centre / step);
            s.second = s.first;
            continue;
        }
        const int64_t left = std::max<int64_t>(centre - areaSize, 0);
        s.first = static_cast<int>(left / step);
        s.second = std::min(s.first + 1, pictureSize - 1);
        s.weight = static_cast<uint32_t>((left % step) * kWeightOne / step);
    }
    return samples;
}

void PictureScaler::Configure(int width, int height, const PixelRect& area, ScaleFilter filter) {
    width_ = width;
    height_ = height;
    area_ = area;
    filter_ = filter;
    columns_ = Samples(width, area.width, filter);
    rows_ = Samples(height, area.height, filter);
}

PixelRect PictureScaler::Affected(const PixelRect& changed) const {
    // The window pixels whose samples reach into `changed` along one axis; the samples move
    // along the picture as the window pixels do.
    auto span = [](const std::vector<Sample>& samples, int from, int to, int origin) {
        const auto first = std::partition_point(
            samples.begin(), samples.end(),
            [&](const Sample& s) { return std::max(s.first, s.second) < from; });
        const auto last = std::partition_point(first, samples.end(), [&](const Sample& s) {
            return std::min(s.first, s.second) < to;
        });
        return std::pair<int, int>(origin + static_cast<int>(first - samples.begin()),
                                   static_cast<int>(last - first));
    };
    const auto [x, width] = span(columns_, changed.x, changed.Right(), area_.x);
    const auto [y, height] = span(rows_, changed.y, changed.Bottom(), area_.y);
    return {x, y, width, height};
}

void PictureScaler::Scale(const Argb32Frame& picture, const PixelRect& target, uint32_t* out,
                          size_t pitchBytes) const {
    for (int y = target.y; y < target.Bottom(); ++y) {
        const Sample& row = rows_[static_cast<size_t>(y - area_.y)];
        const uint32_t* upper = &picture.pixels[static_cast<size_t>(row.first) * width_];
        const uint32_t* lower = &picture.pixels[static_cast<size_t>(row.second) * width_];
        auto* line = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) +
                                                 (y - target.y) * pitchBytes);
        for (int x = target.x; x < target.Right(); ++x) {
            const Sample& column = columns_[static_cast<size_t>(x - area_.x)];
            uint32_t pixel = upper[column.first];
            if (filter_ == ScaleFilter::Linear) {
                pixel =
                    Mix(Mix(upper[column.first], upper[column.second], column.weight),
                        Mix(lower[column.first], lower[column.second], column.weight), row.weight);
            }
            line[x - target.x] = pixel;
        }
    }
}
