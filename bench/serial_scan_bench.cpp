// A 2000-point scan over the serial line, against ql530-sim emulating the 19200-baud wire, run
// four ways in each round, each against a simulator of its own: by the program in a window (on
// the display in DISPLAY), by the program without one, by the program without one and with its
// window title held (never looked at), and straight through the serial transport without the
// program. The rounds pair them: the window may add at most 1 % to the headless program's time,
// the headless program at most 0.5 % to the line's alone, and the title at most 0.5 % to the
// program with the title held, which is no more than the rounds can tell apart; what the line
// alone adds to the wire time belongs to the pseudo-terminal and the simulator.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "bench/bench_program.h"
#include "bench/counting_transport.h"
#include "bench/targets.h"
#include "frame/state/program_end.h"
#include "gfx/host.h"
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
constexpr int kRounds = 5;  // QL785_SERIAL_ROUNDS in the environment may ask for others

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

// What one scan took.
struct ScanFigures {
    double elapsed = 0;       // seconds from the scan's start to its last point
    double wire = 0;          // seconds the bytes exchanged need on the wire
    double program = 0;       // seconds outside the line's send and receive
    double lineExcessUs = 0;  // what the line took beyond the wire time, per reply
    int titles = 0;           // window titles the program handed over during the scan
    double XWire() const { return elapsed / wire; }
};

ScanFigures FiguresOf(const CountingTransport& line, double elapsed) {
    const double bytes = static_cast<double>(line.BytesSent() + line.BytesReceived());
    const double onLine = std::chrono::duration<double>(line.TimeOnLine()).count();
    ScanFigures figures;
    figures.elapsed = elapsed;
    figures.wire = bytes * kBitsPerByte / kBaud;
    figures.program = elapsed - onLine;
    figures.lineExcessUs = (onLine - figures.wire) / static_cast<double>(line.Replies()) * 1e6;
    return figures;
}

// Whether the program keeps its window title up to date during the scan.
enum class TitleUse { Live, Held };

// Starts the program on the simulated counter's line and scans; a message when the run could
// not be done.
std::optional<std::string> ScanThroughProgram(const SimProcess& sim, PictureUse pictures,
                                              TitleUse title, ScanFigures& figures) {
    std::optional<ScratchProgram> run;
    try {
        run.emplace(kLinkSerial1, std::make_unique<RealTickClock>(), pictures);
    } catch (const HostEnd& end) {
        return "no window: " + (end.lines.empty() ? std::string("?") : end.lines.front());
    }
    LinkOptions link;
    link.serialDevice = sim.Path();
    if (auto error = run->Start(link)) {
        return error;
    }
    Program& p = *run->program;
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

    if (title == TitleUse::Held) {
        p.title.nextLook = std::numeric_limits<uint32_t>::max();
    }
    run->host.Type(kStartOneScan);
    const int titlesBefore = run->host.TitlesShown();
    const auto start = steady_clock::now();
    if (auto error = run->RunUntil([&] { return ScanComplete(p, kScanPoints); },
                                   std::chrono::seconds(120))) {
        return error;
    }
    figures = FiguresOf(line, std::chrono::duration<double>(steady_clock::now() - start).count());
    figures.titles = run->host.TitlesShown() - titlesBefore;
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
std::optional<std::string> ScanThroughLineAlone(const SimProcess& sim, ScanFigures& figures) {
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
    figures = FiguresOf(line, std::chrono::duration<double>(steady_clock::now() - start).count());
    return std::nullopt;
}

enum Route { kWindow, kHeadless, kTitleHeld, kLineAlone, kRoutes };
constexpr std::array<const char*, kRoutes> kRouteNames{
    "window", "headless", "headless with the title held", "line alone"};

// One scan along `route` against a freshly started simulator.
std::optional<std::string> ScanAlong(Route route, ScanFigures& figures) {
    SimProcess sim({"--wire-timing", "--seed", kSeed});
    if (sim.Path().empty()) {
        return "ql530-sim did not start";
    }
    try {
        switch (route) {
            case kWindow:
                return ScanThroughProgram(sim, PictureUse::Window, TitleUse::Live, figures);
            case kHeadless:
                return ScanThroughProgram(sim, PictureUse::Ignore, TitleUse::Live, figures);
            case kTitleHeld:
                return ScanThroughProgram(sim, PictureUse::Ignore, TitleUse::Held, figures);
            default:
                return ScanThroughLineAlone(sim, figures);
        }
    } catch (const std::runtime_error& failure) {
        return failure.what();
    }
}

// Each route's scans, round by round; a route that failed once is left out of later rounds.
struct Rounds {
    std::array<std::vector<ScanFigures>, kRoutes> scans;
    std::array<std::optional<std::string>, kRoutes> failure;

    bool Paired(Route a, Route b) const {
        return !failure[a] && !failure[b] && !scans[a].empty() &&
               scans[a].size() == scans[b].size();
    }
    // Round by round, a's time over b's, each as a multiple of its own wire time (the bytes of
    // two scans differ by the points asked again).
    std::vector<double> Ratios(Route a, Route b) const {
        std::vector<double> ratios;
        for (size_t i = 0; i < scans[a].size(); ++i) {
            ratios.push_back(scans[a][i].XWire() / scans[b][i].XWire());
        }
        return ratios;
    }
    template <typename Figure>
    Repeated Of(Route route, Figure figure) const {
        std::vector<double> values;
        for (const ScanFigures& scan : scans[route]) {
            values.push_back(figure(scan));
        }
        return OfRuns(values);
    }
};

// The routes of a round in turn, starting with a different one each round, so that a drift of
// the machine's load over the rounds falls on each alike.
Rounds RunRounds() {
    const char* asked = std::getenv("QL785_SERIAL_ROUNDS");
    const int count = asked != nullptr ? std::max(1, std::atoi(asked)) : kRounds;
    Rounds rounds;
    for (int round = 0; round < count; ++round) {
        for (int i = 0; i < kRoutes; ++i) {
            const auto route = static_cast<Route>((round + i) % kRoutes);
            if (rounds.failure[route]) {
                continue;
            }
            ScanFigures figures;
            if (auto error = ScanAlong(route, figures)) {
                rounds.failure[route] = *error;
            } else {
                rounds.scans[route].push_back(figures);
            }
        }
    }
    return rounds;
}

std::string FormatCount(double count) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", count);
    return text;
}

// What a route's scans took: times the wire time, the program's time outside the line, and
// what the line took beyond the wire time (medians).
std::string Describe(const Rounds& rounds, Route route) {
    if (rounds.failure[route]) {
        return std::string(kRouteNames[route]) + ": " + *rounds.failure[route];
    }
    const double xWire = rounds.Of(route, [](const ScanFigures& s) { return s.XWire(); }).median;
    const double program = rounds.Of(route, [](const ScanFigures& s) { return s.program; }).median;
    const double excess =
        rounds.Of(route, [](const ScanFigures& s) { return s.lineExcessUs; }).median;
    const double titles = rounds.Of(route, [](const ScanFigures& s) { return s.titles; }).median;
    char text[240];
    std::snprintf(text, sizeof text,
                  "%s %.4f x wire time, %.3f s outside the line, line %.0f us a reply beyond the "
                  "wire",
                  kRouteNames[route], xWire, program, excess);
    if (route == kLineAlone) {
        return text;
    }
    return std::string(text) + ", " + FormatCount(titles) + " window titles a scan";
}

void ReportPair(benchmark::State& state, const Rounds& rounds, const Target& target, Route a,
                Route b) {
    std::string reference = Describe(rounds, a) + "; " + Describe(rounds, b);
    if (rounds.Paired(a, b)) {
        const std::vector<double> ratios = rounds.Ratios(a, b);
        reference += "; round by round";
        for (double ratio : ratios) {
            char text[16];
            std::snprintf(text, sizeof text, " %.4f", ratio);
            reference += text;
        }
        ReportAgainstTarget(state, target, OfRuns(ratios), reference);
    } else {
        ReportNotMeasured(target, reference);
    }
}

void SerialScanPaired(benchmark::State& state) {
    for (auto _ : state) {
        const Rounds rounds = RunRounds();
        ReportPair(state, rounds,
                   {"serial scan, window / headless (paired)", "ratio", Bound::AtMost, 1.01},
                   kWindow, kHeadless);
        ReportPair(state, rounds,
                   {"serial scan, headless / line alone (paired)", "ratio", Bound::AtMost, 1.005},
                   kHeadless, kLineAlone);
        ReportPair(state, rounds,
                   {"serial scan, title live / held (paired)", "ratio", Bound::AtMost, 1.005},
                   kHeadless, kTitleHeld);
        const Target wire{"serial scan, headless, elapsed / wire time", "x_wire", Bound::AtMost,
                          1.02};
        if (rounds.failure[kHeadless] || rounds.scans[kHeadless].empty()) {
            ReportNotMeasured(wire, Describe(rounds, kHeadless));
        } else {
            ReportAgainstTarget(
                state, wire, rounds.Of(kHeadless, [](const ScanFigures& s) { return s.XWire(); }),
                Describe(rounds, kLineAlone));
        }
    }
}

}  // namespace

BENCHMARK(SerialScanPaired)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
