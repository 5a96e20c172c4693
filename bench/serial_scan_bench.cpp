// A 2000-point scan over the serial line, against ql530-sim emulating the 19200-baud wire. The
// program may add at most 2 % to the time its bytes need on the wire.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "bench/bench_program.h"
#include "bench/counting_transport.h"
#include "bench/sim_process.h"
#include "bench/targets.h"
#include "frame/program_end.h"
#include "link/command_channel.h"
#include "settings/settings_exchange.h"

namespace {

using std::chrono::steady_clock;

constexpr double kBitsPerByte = 11;  // start bit, 8 data bits, 2 stop bits
constexpr double kBaud = 19200;
constexpr int kScanPoints = 2000;
constexpr float kPresetT = 1e4f;
constexpr char kSeed[] = "785";

// Counter A counts the 10 MHz clock through an always open gate and T ends each point after
// 10^4 clock counts (1 ms), with no dwell: the counter finishes points far faster than the wire
// carries their queries, so the program never waits for one and A's counts are exact (five
// digits, as a real experiment's would be).
constexpr const char* kFastPointSetup[] = {"CI0,0;GM0,0\r", "CP2,1E4;DT0\r", "NP2000\r"};

// Sets the counter up and reads its settings back, as the program adopts them.
std::optional<std::string> SetUpFastPoints(Program& p) {
    for (const char* piece : kFastPointSetup) {
        SendCommand(p, piece);
    }
    ReadAllSettings(p);
    if (p.settings.scanPoints != kScanPoints || p.settings.presetT != kPresetT ||
        p.settings.dwellTime != 0) {
        return "the counter did not take the fast-point settings";
    }
    return std::nullopt;
}

bool ScanFinished(const Program& p) {
    return !p.scan.scanRunning && p.scan.currentPoint == kScanPoints;
}

// Starts the program on the simulated counter's line, scans, and reports the figures. A message
// when the run could not be done.
std::optional<std::string> ScanOverWire(benchmark::State& state, const SimProcess& sim) {
    ScratchProgram run(kLinkSerial1, HostClock::Real, PictureUse::Ignore);
    LinkOptions link;
    link.serialDevice = sim.Device();
    if (auto error = run.Start(link)) {
        return error;
    }
    Program& p = *run.program;
    try {
        if (auto error = SetUpFastPoints(p)) {
            return error;
        }
    } catch (const ProgramEnd& end) {
        return "setting the counter up ended the program: " + EndText(end);
    }
    auto counting = std::make_unique<CountingTransport>(std::move(p.transport));
    const CountingTransport& line = *counting;
    p.transport = std::move(counting);

    run.host.Type("F1\n\"1\"\nEnter\n");  // F1: Scan, then one scan
    const auto start = steady_clock::now();
    if (auto error = run.RunUntil([&] { return ScanFinished(p); }, std::chrono::seconds(120))) {
        return error;
    }
    const double elapsed = std::chrono::duration<double>(steady_clock::now() - start).count();
    const double bytes = static_cast<double>(line.BytesSent() + line.BytesReceived());
    const double wire = bytes * kBitsPerByte / kBaud;
    state.counters["elapsed_s"] = elapsed;
    state.counters["wire_s"] = wire;
    state.counters["bytes_sent"] = static_cast<double>(line.BytesSent());
    state.counters["bytes_received"] = static_cast<double>(line.BytesReceived());
    ReportAgainstTarget(state, {"serial 2000-point scan, elapsed / wire time", "x_wire",
                                Bound::AtMost, 1.02},
                        elapsed / wire);
    return std::nullopt;
}

void SerialScanAgainstWireTime(benchmark::State& state) {
    for (auto _ : state) {
        try {
            SimProcess sim(SimBinaryNextToThisProgram(), {"--wire-timing", "--seed", kSeed});
            if (auto error = ScanOverWire(state, sim)) {
                state.SkipWithError(error->c_str());
                return;
            }
        } catch (const std::runtime_error& failure) {
            state.SkipWithError(failure.what());
            return;
        }
    }
}

}  // namespace

BENCHMARK(SerialScanAgainstWireTime)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
