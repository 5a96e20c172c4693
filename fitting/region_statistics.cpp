/*
 * Runs the statistics command on a picked region of one trace: it computes the figures from the
 * trace's values, draws the baseline and error lines over the plot, and shows the results until a
 * key is pressed. The region's inclusive bounds pass from the selection to the computation and to
 * every drawing step. The error lines depend on a flag the computation sets, so the figures must
 * come first. The traces are redrawn last, after the boxes have closed.
 */
#include "fitting/region_statistics.h"

#include <array>
#include <cmath>

#include "base/number_text.h"
#include "display/plot.h"
#include "fitting/pass_scatter.h"
#include "fitting/region_select.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"
#include "processing/choose_axis.h"
#include "settings/boxes/boxes.h"

namespace {

constexpr const char* kResultTexts[] = {
    "Mean = ", "Var = ", "Total Area = ", "Baseline Area = ", "Net Area = "};
constexpr char kValueFormat[] = "(1p,e12.4,a1)";
constexpr char kContinuePrompt[] = " Press Any Key to Continue";
// The results box grows out of the fourth key label and stands on the side of the plot away
// from the region.
constexpr int kBoxKey = 4;
constexpr int kBoxLeftX = 53;
constexpr int kBoxRightX = 430;
constexpr int kBoxY = 30;
constexpr int kBoxWidthChars = 30;
constexpr int kBoxRows = 5;

// Joins the region's two end points by a straight line, the same line whose area the computation
// subtracts as the baseline.
void DrawBaseline(Program& p, int axis, const Region& r) {
    DrawingScope restore(p);
    BeginDevicePixels(p);
    SetPen(p, Pen::Highlight);
    const GfxPoint from = DotPosition(p, r.lo, axis);
    const GfxPoint to = DotPosition(p, r.hi, axis);
    GfxMoveTo(p.gfx, from.x, from.y);
    GfxLineTo(p.gfx, to.x, to.y);
}

// One line through (x(i), y(i) + sign x root of y(i)) over the region.
void DrawErrorLine(Program& p, int axis, const Region& r, float sign) {
    const auto& x = p.traces.values[3];
    const auto& y = p.traces.values[axis];
    for (int i = r.lo; i <= r.hi; ++i) {
        // A count of 100 puts the two lines at 110 and 90. The root needs y of at least 0, so the
        // command calls this only when no point of the region is negative.
        const GfxPoint at = PlotPosition(p, x[i], y[i] + sign * std::sqrt(y[i]), axis);
        if (i == r.lo) {
            GfxMoveTo(p.gfx, at.x, at.y);
        } else {
            GfxLineTo(p.gfx, at.x, at.y);
        }
    }
}

void DrawErrorBand(Program& p, int axis, const Region& r) {
    DrawingScope restore(p);
    BeginDevicePixels(p);
    SetPen(p, Pen::SecondHighlight);
    DrawErrorLine(p, axis, r, 1.0f);
    DrawErrorLine(p, axis, r, -1.0f);
}

void ShowResults(Program& p, int axis, const RegionStatistics& s, const Region& r) {
    // With points 1 to 100 visible the middle is 50: a region starting at 60 puts the box on the
    // left, one starting at 50 or before on the right.
    const int middle = (p.scan.firstVisible + p.scan.lastVisible) / 2;
    const GfxRect box =
        BoxRect(middle < r.lo ? kBoxLeftX : kBoxRightX, kBoxY, kBoxWidthChars, kBoxRows);
    const std::array<float, kBoxRows> values{s.mean, s.variance, s.totalArea, s.baselineArea,
                                             s.netArea};
    {
        DrawingScope restore(p);
        SetPen(p, Pen::Axis2);
        OpenBoxFromKey(p, kBoxKey, box);
        GfxSetTextMode(p.gfx, kModeInvert);
        for (int j = 0; j < kBoxRows; ++j) {
            GfxMoveTo(p.gfx, box.x0 + 12, box.y0 + 21 + 15 * j);
            GfxDrawString(p.gfx, kResultTexts[j]);
            GfxDrawString(p.gfx,
                          FormatNumber(kValueFormat, values[static_cast<size_t>(j)]).c_str());
        }
    }
    // The scatter box is placed from this box's rectangle, so it opens second and closes first.
    const std::optional<GfxRect> scatter = OpenPassScatterBox(p, axis, r, box);
    ClearPromptLine(p);
    GfxDrawString(p.gfx, kContinuePrompt);
    GfxEvent key;
    ReadKey(p, kWait, key);
    ClosePassScatterBox(p, scatter, box);
    CloseBoxToKey(p, kBoxKey, box);
}

}  // namespace

// Needs lo <= hi, both valid indices. The mean must be complete before the second loop can take
// deviations from it; the variance divides by n, not n - 1.
RegionStatistics ComputeRegionStatistics(const TraceValues& traces, int axis, int lo, int hi) {
    const auto& y = traces.values[axis];
    const auto& x = traces.values[3];
    RegionStatistics r;
    float sum = 0.0f;
    for (int i = lo; i <= hi; ++i) {
        r.negative = r.negative || y[i] < 0.0f;
        sum = sum + y[i];
    }
    const float width = x[hi] - x[lo];
    const float n = static_cast<float>(hi - lo + 1);
    r.mean = sum / n;
    double squares = 0.0;
    for (int i = lo; i <= hi; ++i) {
        const double deviation = static_cast<double>(y[i]) - static_cast<double>(r.mean);
        squares += deviation * deviation;
    }
    r.variance = static_cast<float>(squares / static_cast<double>(n));
    // For y = 2, 4, 6 over x from 0 to 2, the total is 2 x 12 / 3 = 8 and the baseline (2 + 6) x 2
    // / 2 = 8, leaving a net area of 0.
    r.totalArea = (width * sum) / n;
    r.baselineArea = ((y[lo] + y[hi]) * width) / 2.0f;
    r.netArea = r.totalArea - r.baselineArea;
    return r;
}

void StatisticsCommand(Program& p) {
    const int axis = ChooseAxis(p);
    // A cancelled axis choice shows in the flag, a cancelled region as an empty result; both leave
    // before any line is drawn.
    if (p.cancel) {
        return;
    }
    const std::optional<Region> region = SelectRegion(p);
    if (!region) {
        return;
    }
    const RegionStatistics s = ComputeRegionStatistics(p.traces, axis, region->lo, region->hi);
    DrawBaseline(p, axis, *region);
    if (!s.negative) {
        DrawErrorBand(p, axis, *region);
    }
    ShowResults(p, axis, s, *region);
    RedrawTraces(p);
}
