/*
 * Condenses the passes behind a region of one trace into a count and two dispersions, and shows
 * them in a small box below the statistics results. The figures are worked out before anything is
 * drawn, so a region without a scatter leaves the screen untouched. The opening function hands
 * back the rectangle it drew, and the caller returns it, with the rectangle above, to close the
 * box.
 */
#include "fitting/pass_scatter.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/number_text.h"
#include "processing/trace_counts.h"
#include "settings/boxes/boxes.h"

namespace {

constexpr int kBoxGap = 6;
constexpr int kBoxWidthChars = 30;
constexpr int kBoxRows = 3;
constexpr char kValueFormat[] = "(1p,e12.4,a1)";

}  // namespace

std::optional<PassScatter> RegionPassScatter(const Program& p, int axis, const Region& r) {
    const std::optional<CountMix> mix = TraceCountMix(p, axis);
    // Refusing an empty region here means the first point read below exists and the mean has at
    // least one point to divide by.
    if (!mix || r.hi < r.lo) {
        return std::nullopt;
    }
    PassScatter s;
    s.passes = p.record.sums.Passes(r.lo);
    double sum = 0;
    for (int i = r.lo; i <= r.hi; ++i) {
        s.passes = std::min(s.passes, p.record.sums.Passes(i));
        const auto d = p.record.sums.Dispersion(i, *mix);
        // One point without a dispersion voids the whole region, so the mean never covers only
        // part of it.
        if (!d) {
            return std::nullopt;
        }
        sum += *d;
        s.maxDispersion = i == r.lo ? *d : std::max(s.maxDispersion, *d);
    }
    s.meanDispersion = sum / (r.hi - r.lo + 1);
    return s;
}

std::optional<GfxRect> OpenPassScatterBox(Program& p, int axis, const Region& r,
                                          const GfxRect& above) {
    const auto scatter = RegionPassScatter(p, axis, r);
    if (!scatter) {
        return std::nullopt;
    }
    const GfxRect box = BoxRect(above.x0, above.y1 + kBoxGap, kBoxWidthChars, kBoxRows);
    DrawingScope restore(p);
    SetPen(p, Pen::Axis2);
    OpenBox(p, above, box);
    GfxSetTextMode(p.gfx, kModeInvert);
    const std::array<std::string, kBoxRows> rows{
        "Passes = " + std::to_string(scatter->passes),
        "Dispersion = " + FormatNumber(kValueFormat, static_cast<float>(scatter->meanDispersion)),
        "Worst Point = " + FormatNumber(kValueFormat, static_cast<float>(scatter->maxDispersion))};
    for (int j = 0; j < kBoxRows; ++j) {
        // The three rows start 21, 36 and 51 below the box's top.
        GfxMoveTo(p.gfx, box.x0 + 12, box.y0 + 21 + 15 * j);
        GfxDrawString(p.gfx, rows[static_cast<size_t>(j)].c_str());
    }
    return box;
}

void ClosePassScatterBox(Program& p, const std::optional<GfxRect>& box, const GfxRect& above) {
    if (box) {
        CloseBox(p, *box, above);
    }
}
