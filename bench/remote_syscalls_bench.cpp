// The system calls a remote request costs the program (ql785 --headless --listen, idle in
// demonstration mode), counted in strace's trace of it: a window of N round trips of
// SCAN:STAT? beside a window as long with no request, in the same run, so that the wake-ups the
// program makes anyway are taken away. *IDN? marks where each window begins and ends.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/targets.h"
#include "tests/support/remote_run.h"
#include "tests/support/scratch_dir.h"

namespace {

using std::chrono::steady_clock;

constexpr char kMarker[] = "*IDN?";

// The calls of the trace between each two reads of the marker, by system call and in all
// ("total"); a call that a thread's switch split in two lines counts once.
std::vector<std::map<std::string, long>> WindowCalls(const std::filesystem::path& trace) {
    std::ifstream in(trace);
    std::vector<std::map<std::string, long>> windows;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("resumed>") != std::string::npos) {
            continue;
        }
        if (line.find("recv") != std::string::npos && line.find(kMarker) != std::string::npos) {
            inside = !inside;
            if (inside) {
                windows.emplace_back();
                continue;
            }
        }
        if (inside) {
            const size_t name = line.find_first_not_of("0123456789 ");
            const size_t open = line.find('(', name);
            if (name != std::string::npos && open != std::string::npos) {
                ++windows.back()[line.substr(name, open - name)];
                ++windows.back()["total"];
            }
        }
    }
    return windows;
}

long Total(const std::map<std::string, long>& calls) {
    const auto total = calls.find("total");
    return total == calls.end() ? 0 : total->second;
}

std::string Breakdown(const std::map<std::string, long>& calls, int requests) {
    std::string text;
    for (const auto& [name, count] : calls) {
        if (name != "total") {
            text += (text.empty() ? "" : ", ") + name + " " + std::to_string(count);
        }
    }
    return text + " (" + std::to_string(requests) + " requests)";
}

void SystemCallsPerRequest(benchmark::State& state) {
    constexpr int kRequests = 1000;
    constexpr int kRounds = 5;
    const Target target{"system calls per remote request (SCAN:STAT? round trip)", "calls",
                        Bound::AtMost, 3};
    for (auto _ : state) {
        ScratchDir dir{"remote-syscalls-bench"};
        dir.WriteConfig(4);
        const std::filesystem::path trace = dir.Path() / "trace.txt";
        auto program = std::make_unique<ListeningProgram>(
            dir.Path(), std::vector<std::string>{},
            std::vector<std::string>{"/usr/bin/strace", "-f", "-qq", "-s", "16", "-o",
                                     trace.string()});
        if (program->Port() == 0) {
            ReportNotMeasured(target, "the program did not listen under strace");
            state.SkipWithError("the program did not listen under strace");
            return;
        }
        RemoteClient client(program->Port());
        client.Ask("SCAN:STAT?");  // past the title screen
        for (int round = 0; round < kRounds; ++round) {
            client.Ask(kMarker);
            const auto start = steady_clock::now();
            for (int i = 0; i < kRequests; ++i) {
                client.Ask("SCAN:STAT?");
            }
            const auto length = steady_clock::now() - start;
            client.Ask(kMarker);
            client.Ask(kMarker);
            std::this_thread::sleep_for(length);
            client.Ask(kMarker);
        }
        client.Send("SYST:EXIT\n");
        program->Wait();
        program.reset();
        const auto windows = WindowCalls(trace);
        if (windows.size() != 2 * kRounds) {
            ReportNotMeasured(target, "the trace has " + std::to_string(windows.size()) +
                                          " windows, not " + std::to_string(2 * kRounds));
            state.SkipWithError("the trace was not read");
            return;
        }
        std::vector<double> perRequest;
        for (int round = 0; round < kRounds; ++round) {
            const auto& with = windows[2 * static_cast<size_t>(round)];
            const auto& without = windows[2 * static_cast<size_t>(round) + 1];
            perRequest.push_back(static_cast<double>(Total(with) - Total(without)) / kRequests);
        }
        ReportAgainstTarget(
            state, target, OfRuns(perRequest),
            std::to_string(kRounds) + " rounds, each less a window as long without any request; " +
                "last round with: " + Breakdown(windows[2 * kRounds - 2], kRequests) +
                "; without: " + Breakdown(windows[2 * kRounds - 1], 0));
    }
}
BENCHMARK(SystemCallsPerRequest)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
