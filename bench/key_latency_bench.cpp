// From a key taken from the host to the picture that shows what it did: F8 switches the menu
// page, and the redrawn menu bar must reach the screen within one frame at 60 Hz.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "bench/bench_program.h"
#include "bench/targets.h"
#include "frame/screen/menu_bar_text.h"

namespace {

constexpr double kFrameMilliseconds = 1000.0 / 60;

void KeyToScreen(benchmark::State& state) {
    ScratchProgram run(kLinkDemonstration, std::make_unique<RealTickClock>(), PictureUse::Convert);
    if (auto error = run.Start()) {
        state.SkipWithError(error->c_str());
        return;
    }
    Program& p = *run.program;
    int64_t worst = 0;
    int64_t total = 0;
    for (auto _ : state) {
        MenuText page1Text = p.screen.page1Text;
        const int nextPage = p.frame.menuPage == 1 ? 2 : 1;
        run.host.AwaitText(MenuBarText(nextPage, p.scan, page1Text));
        run.host.Type("F8");
        const auto error = run.RunUntil([&] { return run.host.KeyToScreenMicros().has_value(); },
                                        std::chrono::seconds(5));
        if (error) {
            state.SkipWithError(("the new menu bar was not shown: " + *error).c_str());
            return;
        }
        const int64_t micros = *run.host.KeyToScreenMicros();
        worst = std::max(worst, micros);
        total += micros;
    }
    state.counters["mean_ms"] = static_cast<double>(total) / state.iterations() * 1e-3;
    ReportAgainstTarget(
        state,
        {"key F8 to menu bar on screen (worst)", "worst_ms", Bound::AtMost, kFrameMilliseconds},
        static_cast<double>(worst) * 1e-3);
}

}  // namespace

BENCHMARK(KeyToScreen)->Iterations(200)->UseRealTime()->Unit(benchmark::kMicrosecond);
