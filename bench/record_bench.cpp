// The record of every pass as the user runs it: a demonstration acquisition of 2000 points x 100
// passes on the virtual clock, recorded and not, paired in the same runs (recorded / not at most
// 1.2); and the program's memory over an acquisition of many passes of 2000 points, which the
// record takes and the program must not (its resident size after the last pass over that after
// the first tenth, at most 1.05, beside the record's growth).

#include <benchmark/benchmark.h>

#include <time.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_program.h"
#include "bench/targets.h"
#include "files/record_keeping.h"
#include "scan/scan_control.h"

namespace {

constexpr int kScanPoints = 2000;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The resident set of this process, in kB.
double ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6));
        }
    }
    return 0;
}

// One acquisition of `passes` passes in demonstration mode through the main loop; `afterPass`
// is called at the end of each pass. The CPU time it took, or a message.
struct Acquired {
    double cpu = 0;
    std::string error;
};
template <typename AfterPass>
Acquired Acquire(ScratchProgram& run, int passes, AfterPass afterPass) {
    Program& p = *run.program;
    ResetAcquisition(p);
    p.settings.scanPoints = kScanPoints;
    p.scan.scansRequested = static_cast<int16_t>(passes);
    const double before = ProcessCpuSeconds();
    StartAcquisition(p);
    int seen = 0;
    const auto error = run.RunUntil(
        [&] {
            const int ended = RecordedPasses(p);
            for (; seen < ended; ++seen) {
                afterPass(seen + 1);
            }
            return !p.scan.scanRunning;
        },
        std::chrono::seconds(1200));
    Acquired a{ProcessCpuSeconds() - before, error.value_or("")};
    if (a.error.empty() && p.data.countsA[kScanPoints] != kScanPoints * passes) {
        a.error = "the acquisition did not collect every pass";
    }
    return a;
}

void DemoPassesRecordedAndNot(benchmark::State& state) {
    constexpr int kPasses = 100;
    ScratchProgram run(kLinkDemonstration, std::make_unique<VirtualTickClock>(),
                       PictureUse::Ignore);
    if (auto error = run.Start()) {
        state.SkipWithError(error->c_str());
        return;
    }
    std::vector<double> ratios;
    bool recordedFirst = true;
    for (auto _ : state) {
        double cpu[2] = {0, 0};
        // Taken in turns first and second, so that neither gains by the order.
        const auto order = recordedFirst
                               ? std::vector<RecordSwitch>{RecordSwitch::On, RecordSwitch::Off}
                               : std::vector<RecordSwitch>{RecordSwitch::Off, RecordSwitch::On};
        recordedFirst = !recordedFirst;
        for (const RecordSwitch recording : order) {
            SetRecording(*run.program, recording);
            const Acquired a = Acquire(run, kPasses, [](int) {});
            if (!a.error.empty()) {
                state.SkipWithError(a.error.c_str());
                return;
            }
            cpu[recording == RecordSwitch::On ? 0 : 1] = a.cpu;
        }
        ratios.push_back(cpu[0] / cpu[1]);
    }
    ReportAgainstTarget(state,
                        {"demonstration 2000 points x 100 passes, recorded / not (CPU)", "ratio",
                         Bound::AtMost, 1.2},
                        OfRuns(ratios), "the same acquisition not recorded, in the same run");
}

void MemoryFlatInPasses(benchmark::State& state) {
    const int passes = static_cast<int>(state.range(0));
    ScratchProgram run(kLinkDemonstration, std::make_unique<VirtualTickClock>(),
                       PictureUse::Ignore);
    if (auto error = run.Start()) {
        state.SkipWithError(error->c_str());
        return;
    }
    for (auto _ : state) {
        double early = 0;
        double late = 0;
        const Acquired a = Acquire(run, passes, [&](int pass) {
            if (pass == passes / 10) {
                early = ResidentKilobytes();
            }
            late = ResidentKilobytes();
        });
        if (!a.error.empty()) {
            state.SkipWithError(a.error.c_str());
            return;
        }
        std::error_code ec;
        const auto recordBytes = std::filesystem::file_size(run.program->record.path, ec);
        state.counters["record_MB"] = static_cast<double>(recordBytes) / 1e6;
        state.counters["rss_early_kB"] = early;
        state.counters["rss_late_kB"] = late;
        ReportAgainstTarget(state,
                            {"resident memory after the last pass / after the first tenth", "ratio",
                             Bound::AtMost, 1.05},
                            late / early);
    }
}

}  // namespace

BENCHMARK(DemoPassesRecordedAndNot)->Iterations(10)->Unit(benchmark::kMillisecond);
// 10,000 passes of 2000 points: twenty million points, some minutes of the processor.
BENCHMARK(MemoryFlatInPasses)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);
