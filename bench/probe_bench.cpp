// ql785 --probe, as the user runs it, over eight devices of every kind at once: the counter on a
// pseudo-terminal and over TCP, a GPIB controller with the counter at the last address on each
// (every address is asked before it is found), and four lines where nothing answers. The whole
// probe must end within 10 s; it is paired with the probe of the slowest device alone, which the
// concurrent probe of the others should hardly lengthen.

#include <benchmark/benchmark.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/targets.h"
#include "tests/support/sim_process.h"

namespace {

constexpr int kRounds = 5;

// A pseudo-terminal held open at both ends, on which nothing answers.
class SilentLine {
  public:
    SilentLine() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) == 0) {
            path_ = ttyname(slave_);
        }
    }
    ~SilentLine() {
        close(master_);
        close(slave_);
    }
    SilentLine(const SilentLine&) = delete;
    SilentLine& operator=(const SilentLine&) = delete;
    const std::string& Path() const { return path_; }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// Seconds the probe of `devices` took, or nothing when it did not end with a counter found.
std::optional<double> TimeProbe(const std::string& devices) {
    const std::string command =
        std::string("'" QL785_BINARY "' --probe ") + devices + " > /dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
        return std::nullopt;
    }
    return seconds;
}

void ProbeEightDevices(benchmark::State& state) {
    const Target target{"probe of 8 devices, elapsed", "s", Bound::Below, 10};
    for (auto _ : state) {
        SimProcess serial({"--seed", "1"});
        SimProcess serialTcp({"--seed", "2", "--tcp", "0"});
        SimProcess controller({"--gpib-controller", "--gpib-address", "30"});
        SimProcess controllerTcp({"--gpib-controller", "--gpib-address", "30", "--tcp", "0"});
        std::array<SilentLine, 4> silent;
        std::string devices = serial.Path() + " " + serialTcp.Path() + " " + controller.Path() +
                              " " + controllerTcp.Path();
        for (const SilentLine& line : silent) {
            devices += " " + line.Path();
        }
        std::vector<double> all;
        std::vector<double> alone;
        for (int round = 0; round < kRounds; ++round) {
            const std::optional<double> eight = TimeProbe(devices);
            const std::optional<double> one = TimeProbe(controller.Path());
            if (!eight || !one) {
                ReportNotMeasured(target, "the probe did not find the simulated counters");
                return;
            }
            all.push_back(*eight);
            alone.push_back(*one);
        }
        const Repeated reference = OfRuns(alone);
        ReportAgainstTarget(state, target, OfRuns(all),
                            "paired with the controller at address 30 probed alone: min " +
                                std::to_string(reference.min) + " s, median " +
                                std::to_string(reference.median) + " s");
    }
}

}  // namespace

BENCHMARK(ProbeEightDevices)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
