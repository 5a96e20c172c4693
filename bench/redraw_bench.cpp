// A full redraw of two 2000-point traces and the three axes, and the conversion of the frame
// for the screen (8-bit indexed 720 x 348 to 32-bit pixels): at most 0.3 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "bench/bench_host.h"
#include "bench/targets.h"
#include "display/autoscale.h"
#include "display/channels.h"
#include "display/plot.h"
#include "frame/screen/screen.h"
#include "host/argb_frame.h"

namespace {

constexpr int kPoints = kMaxPoints;

// A finished scan: a resonance peak on a floor in A, a slower drift in B, against the point
// number.
void FillFinishedScan(Program& p) {
    p.scan.pointsPerScan = kPoints;
    p.scan.currentPoint = kPoints;
    p.scan.scanRunning = false;
    p.scan.axisChannel = {kChannelA, kChannelB, kChannelIndex};
    for (int i = 1; i <= kPoints; ++i) {
        const double x = (i - 1000) / 150.0;
        p.data.countsA[i] = static_cast<int32_t>(200 + 5000 * std::exp(-x * x) + (i * 37) % 90);
        p.data.countsB[i] = static_cast<int32_t>(3000 + 1000 * std::sin(i / 300.0));
    }
    for (int axis = 1; axis <= 3; ++axis) {
        RecomputeTrace(p.scan, p.data, p.traces, axis);
        AutoScale(p, axis);
    }
}

void RedrawTracesAxesAndConvert(benchmark::State& state) {
    BenchHost host(std::make_unique<VirtualTickClock>(), PictureUse::Ignore);
    Gfx gfx(DisplayKind::Colour720x348, host);
    auto program = std::make_unique<Program>(gfx, host);
    Program& p = *program;
    SetUpScreen(p);
    FillFinishedScan(p);
    const Surface* shown = gfx.Shown();
    if (shown == nullptr) {
        state.SkipWithError("no graphics page is shown");
        return;
    }
    Argb32Frame frame;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        RedrawTraces(p);
        for (int axis = 1; axis <= 3; ++axis) {
            DrawAxis(p, axis);
        }
        ConvertToArgb32(*shown, gfx.palette, frame);
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ReportAgainstTarget(state,
                        {"redraw 2 x 2000 dots + 3 axes + conversion", "ms", Bound::AtMost, 0.3},
                        seconds / static_cast<double>(state.iterations()) * 1e3);
}

}  // namespace

BENCHMARK(RedrawTracesAxesAndConvert)->UseRealTime()->Unit(benchmark::kMicrosecond);
