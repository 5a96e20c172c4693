// The command server as its clients see it, through the real program (ql785 --headless
// --listen), each figure beside its reference in the same run: a query's round trip beside a
// loopback echo of the same bytes, while a serial scan runs; TRAC:DATA? of 2000 points as a
// block and as text beside the echo of as many bytes; and a serial scan with a client asking
// SCAN:STAT? every 10 ms beside the same scan with no client.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/echo_server.h"
#include "bench/targets.h"
#include "files/records/data_file.h"
#include "tests/support/remote_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sim_process.h"

namespace {

using std::chrono::steady_clock;

// Read off the steady clock, so a change of the system time during a run cannot bend a figure.
double MillisSince(steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(steady_clock::now() - start).count();
}

// Nearest rank: sorts its own copy and takes element ceil(fraction * n) - 1. For 0.99 of 2000
// values that is rank 1980, index 1979, which leaves 20 slower ones above it. The values must not
// be empty and the fraction must be above 0, since the subtractions are unsigned.
double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const size_t i =
        std::min(values.size() - 1, static_cast<size_t>(std::ceil(fraction * values.size())) - 1);
    return values[i];
}

// The program in a scratch directory on a serial line to the simulated counter.
struct SerialProgram {
    // Declared in the order they are needed: members are destroyed in reverse, so the program goes
    // before its simulator and its directory.
    ScratchDir dir{"remote-bench"};
    SimProcess sim{{"--wire-timing", "--seed", "785", "--setup", "CI0,0;GM0,0;CP2,1E4;DT0"}};
    std::unique_ptr<ListeningProgram> program;
    SerialProgram() {
        // The configuration must be in the directory before the program is started there, hence
        // the pointer filled in the constructor's body.
        dir.WriteConfig(1);
        program = std::make_unique<ListeningProgram>(
            dir.Path(), std::vector<std::string>{"--serial-port", sim.Path()});
    }
};

// The program in demonstration mode with a data file of 2000 points loaded.
struct LoadedProgram {
    ScratchDir dir{"remote-bench-data"};
    std::unique_ptr<ListeningProgram> program;
    LoadedProgram() {
        dir.WriteConfig(4);
        ScanState scan;
        // Both set to the full count, which describes a scan that has run to its last point.
        scan.pointsPerScan = kMaxPoints;
        scan.currentPoint = kMaxPoints;
        ScanData data;
        TraceValues traces;
        // Points count from 1; element 0 is not a point. The traces are filled by hand beside the
        // counts, since nothing here computes them: point 1 has 1007 counts in A and the value
        // 1007 / 3 = 335.67.
        for (int i = 1; i <= kMaxPoints; ++i) {
            data.countsA[i] = 1000 + 7 * i;
            data.countsB[i] = 3 * i;
            traces.values[1][i] = static_cast<float>(data.countsA[i]) / 3.0f;
            traces.values[2][i] = static_cast<float>(data.countsB[i]) / 7.0f;
            traces.values[3][i] = static_cast<float>(i);
        }
        Comment comment;
        comment.fill(' ');
        // This only puts the file on disk. The client still has to load it, as TraceData does by
        // the name without its extension.
        dir.Write("big.530", EncodeDataFile(comment, scan, data, traces));
        program = std::make_unique<ListeningProgram>(dir.Path(), std::vector<std::string>{});
    }
};

// Asks and echoes alternate within one loop, so a drift of the machine during the 2000 turns falls
// on both series alike.
void RoundTrip(benchmark::State& state) {
    constexpr int kAsks = 2000;
    const Target medianTarget{"SCAN:STAT? round trip, median over echo", "x", Bound::AtMost, 2};
    const Target p99Target{"SCAN:STAT? round trip, 99th percentile", "ms", Bound::Below, 1};
    for (auto _ : state) {
        SerialProgram serial;
        if (serial.program->Port() == 0) {
            ReportNotMeasured(medianTarget, "the program did not listen");
            ReportNotMeasured(p99Target, "the program did not listen");
            return;
        }
        RemoteClient client(serial.program->Port());
        // INIT leaves a scan of 2000 points running on the simulated wire, so the queries below
        // meet a program at work and not an idle one.
        client.Send("SETT:NP 2000;INIT\n");
        EchoServer echo;
        RemoteClient echoClient(echo.Port());
        std::vector<double> asks, echoes;
        for (int i = 0; i < kAsks; ++i) {
            auto start = steady_clock::now();
            client.Ask("SCAN:STAT?");
            asks.push_back(MillisSince(start));
            start = steady_clock::now();
            echoClient.Send("SCAN:STAT?\n");
            echoClient.Line();
            echoes.push_back(MillisSince(start));
        }
        // Asked once the timing is over and put in the note, to show what the scan was doing when
        // the last query had been answered.
        const std::string state_ = client.Ask("SCAN:STAT?").value_or("");
        const Repeated ask = OfRuns(asks);
        const Repeated ref = OfRuns(echoes);
        // Minimum is divided by minimum and median by median, not ask by ask. With medians of 0.06
        // ms for queries and 0.04 ms for echoes the figure is 1.5, within the limit of 2.
        ReportAgainstTarget(
            state, medianTarget, Repeated{ask.min / ref.min, ask.median / ref.median, ask.runs},
            "echo: min " + std::to_string(ref.min) + " ms, median " + std::to_string(ref.median) +
                " ms; queries: min " + std::to_string(ask.min) + " ms, median " +
                std::to_string(ask.median) + " ms; state after: " + state_);
        ReportAgainstTarget(state, p99Target, Percentile(asks, 0.99));
        client.Send("SYST:EXIT\n");
        serial.program->Wait();
    }
}
// One iteration, because the body repeats its own asks and starts a whole program each time. Real
// time, because the work is done largely in another process, whose processor time would not be
// counted here.
BENCHMARK(RoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times the same trace in both formats over one connection, text first, each answer followed by an
// echo of its size.
void TraceData(benchmark::State& state) {
    constexpr int kAsks = 200;
    const Target blockTarget{"TRAC:DATA? LEFT, 2000 points as a block", "ms", Bound::Below, 1};
    const Target textTarget{"TRAC:DATA? LEFT, 2000 points as text", "ms", Bound::Below, 3};
    for (auto _ : state) {
        LoadedProgram loaded;
        if (loaded.program->Port() == 0) {
            ReportNotMeasured(blockTarget, "the program did not listen");
            ReportNotMeasured(textTarget, "the program did not listen");
            return;
        }
        RemoteClient client(loaded.program->Port());
        client.Send("MMEM:LOAD:DATA \"big\"\n");
        // The number goes into the note, where anything but 2000 shows that the file was not
        // loaded as intended.
        const std::string points = client.Ask("TRAC:POIN?").value_or("");
        EchoServer echo;
        RemoteClient echoClient(echo.Port());
        std::vector<double> text, block, echoText, echoBlock;
        size_t textBytes = 0;
        for (int i = 0; i < kAsks; ++i) {
            auto start = steady_clock::now();
            const std::string line = client.Ask("TRAC:DATA? LEFT").value_or("");
            text.push_back(MillisSince(start));
            textBytes = line.size();
            start = steady_clock::now();
            echoClient.Send(line + "\n");
            echoClient.Line();
            echoText.push_back(MillisSince(start));
        }
        // Changes the format of the answers that follow, so the text loop has to come before it.
        client.Send("FORM REAL,32\n");
        for (int i = 0; i < kAsks; ++i) {
            auto start = steady_clock::now();
            // Sent and read apart, not through Ask: the answer is binary, and a byte of it may
            // equal a newline, so it cannot be read as a line.
            client.Send("TRAC:DATA? LEFT\n");
            const std::string bytes = client.Block().value_or("");
            block.push_back(MillisSince(start));
            start = steady_clock::now();
            // Filler of the block's size stands in for the block itself, since a newline among its
            // bytes would end the echoed line early.
            echoClient.Send(std::string(bytes.size() + 7, 'x') + "\n");
            echoClient.Line();
            echoBlock.push_back(MillisSince(start));
        }
        const Repeated refBlock = OfRuns(echoBlock);
        const Repeated refText = OfRuns(echoText);
        ReportAgainstTarget(state, blockTarget, OfRuns(block),
                            "echo of as many bytes: min " + std::to_string(refBlock.min) +
                                " ms, median " + std::to_string(refBlock.median) + " ms; " +
                                points + " points");
        ReportAgainstTarget(state, textTarget, OfRuns(text),
                            "echo of the same " + std::to_string(textBytes) + " bytes: min " +
                                std::to_string(refText.min) + " ms, median " +
                                std::to_string(refText.median) + " ms");
        client.Send("SYST:EXIT\n");
        loaded.program->Wait();
    }
}
BENCHMARK(TraceData)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One serial scan of 200 points started and waited for by a client; with `polling` a second
// client asks SCAN:STAT? every 10 ms meanwhile. Its time in ms, or a negative value when it did
// not run.
double TimedScan(bool polling) {
    SerialProgram serial;
    if (serial.program->Port() == 0) {
        return -1;
    }
    RemoteClient client(serial.program->Port());
    // Connected in both kinds of run, so that they differ only in the asking and not in the number
    // of clients.
    RemoteClient poller(serial.program->Port());
    // Waiting for the answer of *OPC? keeps the handling of the setting out of the timed part.
    client.Ask("SETT:NP 200;*OPC?");
    std::atomic<bool> done = false;
    std::thread asking;
    if (polling) {
        asking = std::thread([&] {
            // The pause follows each answer, so the period is 10 ms plus a round trip.
            while (!done) {
                poller.Ask("SCAN:STAT?");
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    const auto start = steady_clock::now();
    client.Send("INIT\n");
    client.Ask("*OPC?");
    // Taken before the poller is stopped: the join may wait out its last pause of up to 10 ms,
    // which is no part of the scan.
    const double millis = MillisSince(start);
    done = true;
    // Without polling no thread was started and there is nothing to join. With it, the join must
    // come before SYST:EXIT, so that no query is sent to a program that is leaving.
    if (asking.joinable()) {
        asking.join();
    }
    client.Send("SYST:EXIT\n");
    serial.program->Wait();
    return millis;
}

// Every run starts a fresh program and a simulator with the same seed, so no run inherits anything
// from the one before.
void ScanWithPollingClient(benchmark::State& state) {
    constexpr int kRounds = 4;
    // The limit allows half a percent: a scan of 10000 ms alone may take 10050 ms with the poller.
    const Target target{"serial scan with a client polling every 10 ms, over none", "x",
                        Bound::AtMost, 1.005};
    for (auto _ : state) {
        std::vector<double> with, without;
        // The two runs of a round take turns at going first, so that a drift of the machine
        // falls on both alike.
        for (int round = 0; round < kRounds; ++round) {
            if (round % 2 == 0) {
                without.push_back(TimedScan(false));
                with.push_back(TimedScan(true));
            } else {
                with.push_back(TimedScan(true));
                without.push_back(TimedScan(false));
            }
        }
        // TimedScan gives -1 for a run that did not start. A single one among the eight drops the
        // whole figure, before it can enter a ratio.
        if (std::min(*std::min_element(with.begin(), with.end()),
                     *std::min_element(without.begin(), without.end())) < 0) {
            ReportNotMeasured(target, "the program did not listen");
            return;
        }
        const Repeated w = OfRuns(with);
        const Repeated n = OfRuns(without);
        ReportAgainstTarget(state, target, Repeated{w.min / n.min, w.median / n.median, w.runs},
                            "the scan's elapsed time, INIT to the answer of *OPC? (200 points, "
                            "mostly the wire time of their queries and replies at 19200 baud), " +
                                std::to_string(n.runs) +
                                " runs each: without the polling "
                                "client min " +
                                std::to_string(n.min) + " ms, median " + std::to_string(n.median) +
                                " ms; with it min " + std::to_string(w.min) + " ms, median " +
                                std::to_string(w.median) + " ms");
    }
}
BENCHMARK(ScanWithPollingClient)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
