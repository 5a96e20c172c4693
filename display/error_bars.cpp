#include "display/error_bars.h"

#include "display/channels.h"
#include "display/plot.h"
#include "frame/screen/screen.h"

void DrawErrorBars(Program& p, TraceMixOf mixOf) {
    if (p.plot.errorBars != ErrorBars::Shown) {
        return;
    }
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
            const float sd = CountStandardDeviation(p.data.countsA[static_cast<size_t>(i)],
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
    p.plot.errorBars = p.plot.errorBars == ErrorBars::Shown ? ErrorBars::Hidden : ErrorBars::Shown;
    RedrawTraces(p);
}
