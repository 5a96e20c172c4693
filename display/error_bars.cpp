/*
 * Steps the error bars through their modes and draws them for the two vertical axes, in device
 * pixels, over the complete points of the scan. The length of a bar comes either from the point's
 * two counts or from the variance of its passes in the record's sums. The toggle changes only the
 * mode and redraws the traces; the drawing reads that mode afresh each time.
 */
#include "display/error_bars.h"

#include <cmath>

#include "display/channels.h"
#include "display/plot.h"
#include "frame/screen/screen.h"

namespace {

// 0 for a point without two passes: no bar.
float MeasuredDeviation(const Program& p, CountMix mix, int point) {
    const auto variance = p.record.sums.TotalVariance(point, mix);
    return variance ? static_cast<float>(std::sqrt(*variance)) : 0.0f;
}

// Point 1 alone is asked for its passes, and only once the scan has a complete point.
bool HasScatter(const Program& p) {
    return CompletePoints(p.scan) > 0 && p.record.sums.Passes(1) >= 2;
}

}  // namespace

void DrawErrorBars(Program& p, TraceMixOf mixOf) {
    if (p.plot.errorBars == ErrorBars::Hidden) {
        return;
    }
    const bool measured = p.plot.errorBars == ErrorBars::Measured;
    DrawingScope restore(p);
    BeginDevicePixels(p);
    const float* x = p.traces.values[3].data();
    const int n = CompletePoints(p.scan);
    for (int axis = 1; axis <= 2; ++axis) {
        const std::optional<CountMix> mix = mixOf(p, axis);
        if (AxisChannel(p.scan, axis) == kChannelNull || !mix) {
            continue;
        }
        SetPen(p, AxisPen(axis));
        const float* y = p.traces.values[static_cast<size_t>(axis)].data();
        for (int i = 1; i <= n; ++i) {
            // With y 100 and sd 10 the bar runs from 90 to 110; with sd 0 both ends meet.
            const float sd =
                measured ? MeasuredDeviation(p, *mix, i)
                         : CountStandardDeviation(p.data.countsA[static_cast<size_t>(i)],
                                                  p.data.countsB[static_cast<size_t>(i)], *mix);
            // Both ends are limited to the plot's interior, as the dots are.
            const GfxPoint low = PlotPosition(p, x[i], y[i] - sd, axis);
            const GfxPoint high = PlotPosition(p, x[i], y[i] + sd, axis);
            GfxMoveTo(p.gfx, low.x, low.y);
            GfxLineTo(p.gfx, high.x, high.y);
        }
    }
}

void ToggleErrorBars(Program& p) {
    // Off, counting, measured where the passes have scatter, off again.
    switch (p.plot.errorBars) {
        case ErrorBars::Hidden:
            p.plot.errorBars = ErrorBars::Shown;
            break;
        case ErrorBars::Shown:
            // Without scatter the cycle is just hidden and shown.
            p.plot.errorBars = HasScatter(p) ? ErrorBars::Measured : ErrorBars::Hidden;
            break;
        case ErrorBars::Measured:
            p.plot.errorBars = ErrorBars::Hidden;
            break;
    }
    RedrawTraces(p);
}
