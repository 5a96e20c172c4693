// A 2000-point scan in demonstration mode through the real main loop on a virtual clock: what it
// costs the processor, at most 50 ms.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "bench/bench_program.h"
#include "bench/targets.h"
#include "scan/scan_control.h"

namespace {

constexpr int kScanPoints = 2000;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void DemoScanCpuTime(benchmark::State& state) {
    ScratchProgram run(kLinkDemonstration, std::make_unique<VirtualTickClock>(),
                       PictureUse::Ignore);
    if (auto error = run.Start()) {
        state.SkipWithError(error->c_str());
        return;
    }
    Program& p = *run.program;
    // Without a counter every setting reads back as 0, so the number of points cannot be set
    // through the counter: it is put into the program's copy of the settings, where the scan
    // start takes it from.
    p.settings.scanPoints = kScanPoints;
    double worst = 0;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetScan(p);
        run.host.Type(kStartOneScan);
        state.ResumeTiming();
        const double before = ProcessCpuSeconds();
        const auto error =
            run.RunUntil([&] { return ScanComplete(p, kScanPoints); }, std::chrono::seconds(60));
        const double cpu = ProcessCpuSeconds() - before;
        if (error) {
            state.SkipWithError(error->c_str());
            return;
        }
        // Without a counter every point reads its own number: the last one shows the scan ran.
        if (p.data.countsA[kScanPoints] != kScanPoints) {
            state.SkipWithError("the scan did not collect its last point");
            return;
        }
        worst = std::max(worst, cpu);
        total += cpu;
    }
    state.counters["mean_cpu_ms"] = total / static_cast<double>(state.iterations()) * 1e3;
    ReportAgainstTarget(state,
                        {"demonstration 2000-point scan, CPU (worst)", "cpu_ms", Bound::AtMost, 50},
                        worst * 1e3);
}

}  // namespace

BENCHMARK(DemoScanCpuTime)->Iterations(20)->Unit(benchmark::kMillisecond);
