// A 2000-point scan over the serial line, against ql530-sim emulating the 19200-baud wire. The
// program may add at most 2 % to the time its bytes need on the wire. For reference, the same
// exchanges are also made straight through the serial transport, without the program: what
// that run adds to the wire time belongs to the line (pseudo-terminal and simulator).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/number_text.h"
#include "bench/bench_program.h"
#include "bench/counting_transport.h"
#include "bench/targets.h"
#include "frame/state/program_end.h"
#include "link/command_channel.h"
#include "link/transport/serial_transport.h"
#include "settings/settings_exchange.h"
#include "tests/support/sim_process.h"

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

// The figures of a run that exchanged `line`'s bytes in `elapsed` seconds; returns elapsed time
// over wire time.
double ReportWireFigures(benchmark::State& state, const CountingTransport& line, double elapsed) {
    const double bytes = static_cast<double>(line.BytesSent() + line.BytesReceived());
    const double wire = bytes * kBitsPerByte / kBaud;
    const double onLine = std::chrono::duration<double>(line.TimeOnLine()).count();
    state.counters["elapsed_s"] = elapsed;
    state.counters["wire_s"] = wire;
    state.counters["bytes_sent"] = static_cast<double>(line.BytesSent());
    state.counters["bytes_received"] = static_cast<double>(line.BytesReceived());
    // What the line took beyond the wire time of its bytes, per exchange: the pseudo-terminal's
    // hand-overs and the simulator's wake-ups.
    state.counters["line_excess_us_per_reply"] =
        (onLine - wire) / static_cast<double>(line.Replies()) * 1e6;
    state.counters["program_s"] = elapsed - onLine;  // everything but waiting on the line
    return elapsed / wire;
}

// Starts the program on the simulated counter's line, scans, and reports the figures. A message
// when the run could not be done.
std::optional<std::string> ScanThroughProgram(benchmark::State& state, const SimProcess& sim) {
    ScratchProgram run(kLinkSerial1, std::make_unique<RealTickClock>(), PictureUse::Ignore);
    LinkOptions link;
    link.serialDevice = sim.Path();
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

    run.host.Type(kStartOneScan);
    const auto start = steady_clock::now();
    if (auto error =
            run.RunUntil([&] { return ScanComplete(p, kScanPoints); }, std::chrono::seconds(120))) {
        return error;
    }
    const double elapsed = std::chrono::duration<double>(steady_clock::now() - start).count();
    ReportAgainstTarget(
        state, {"serial 2000-point scan, elapsed / wire time", "x_wire", Bound::AtMost, 1.02},
        ReportWireFigures(state, line, elapsed));
    return std::nullopt;
}

void Exchange(Transport& line, std::string_view piece) {
    if (line.Send(piece) != LinkResult::Ok) {
        throw std::runtime_error("the simulated counter's line was lost");
    }
}

// One point query as the scan makes it: the counter name, the point text, the reply's count.
int32_t QueryPoint(Transport& line, const char* counter, int point, ReplyBuffer& reply) {
    Exchange(line, counter);
    Exchange(line, PointText(point));
    if (line.Receive(reply) != LinkResult::Ok) {
        throw std::runtime_error("the simulated counter did not answer");
    }
    return ReadIntegerField(ReplyText(reply), 10).value_or(-1);
}

// The scan's queries made straight through the serial transport; the point is asked again while
// the counter answers -1, as the scan would.
std::optional<std::string> ScanThroughLineAlone(benchmark::State& state, const SimProcess& sim) {
    std::unique_ptr<SerialTransport> serial;
    try {
        serial = SerialOpen(sim.Path()).opened;
    } catch (const ProgramEnd& end) {
        return "the serial line did not open: " + EndText(end);
    }
    for (const char* piece : kFastPointSetup) {
        Exchange(*serial, piece);
    }
    CountingTransport line(std::move(serial));
    ReplyBuffer reply;
    const auto start = steady_clock::now();
    Exchange(line, "NE0;CS\r");
    for (int point = 1; point <= kScanPoints; ++point) {
        while (QueryPoint(line, "QA", point, reply) == -1) {
        }
        QueryPoint(line, "QB", point, reply);
    }
    const double elapsed = std::chrono::duration<double>(steady_clock::now() - start).count();
    state.counters["x_wire"] = ReportWireFigures(state, line, elapsed);
    return std::nullopt;
}

// Runs `scan` against a freshly started simulator, once.
template <typename Scan>
void AgainstSimulator(benchmark::State& state, Scan scan) {
    for (auto _ : state) {
        try {
            SimProcess sim({"--wire-timing", "--seed", kSeed});
            if (sim.Path().empty()) {
                state.SkipWithError("ql530-sim did not start");
                return;
            }
            if (auto error = scan(state, sim)) {
                state.SkipWithError(error->c_str());
                return;
            }
        } catch (const std::runtime_error& failure) {
            state.SkipWithError(failure.what());
            return;
        }
    }
}

void SerialScanAgainstWireTime(benchmark::State& state) {
    AgainstSimulator(state, ScanThroughProgram);
}

void SerialLineAloneAgainstWireTime(benchmark::State& state) {
    AgainstSimulator(state, ScanThroughLineAlone);
}

}  // namespace

BENCHMARK(SerialScanAgainstWireTime)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(SerialLineAloneAgainstWireTime)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
