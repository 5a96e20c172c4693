// A point's way to a stream client of the command server: the time from the program's reading
// the counter's last reply for a point to the point's line arriving at a client that streams,
// over a 200-point serial scan against ql530-sim emulating the wire. The program runs in this
// process, so that both moments are read off one clock; the loopback round trip of a line of
// the same length is measured beside it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_program.h"
#include "bench/echo_server.h"
#include "bench/targets.h"
#include "link/command_channel.h"
#include "remote/commands/remote_control.h"
#include "remote/remote_server.h"
#include "scan/scan_control.h"
#include "settings/settings_exchange.h"
#include "tests/support/remote_run.h"
#include "tests/support/sim_process.h"

namespace {

using std::chrono::steady_clock;

constexpr int kPoints = 200;

// Passes everything on and keeps the moment the last reply was read.
class StampingTransport : public Transport {
  public:
    explicit StampingTransport(std::unique_ptr<Transport> line) : line_(std::move(line)) {}
    LinkResult Send(std::string_view piece) override { return line_->Send(piece); }
    LinkResult Receive(ReplyBuffer& reply) override {
        const LinkResult result = line_->Receive(reply);
        lastReply = steady_clock::now();
        return result;
    }
    std::string TakeStrayBytes() override { return line_->TakeStrayBytes(); }
    void WorkWhileWaiting(const LineWaitWork& work) override { line_->WorkWhileWaiting(work); }

    steady_clock::time_point lastReply;

  private:
    std::unique_ptr<Transport> line_;
};

double Millis(steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void StreamDelay(benchmark::State& state) {
    const Target median{"stream point after its reply, median", "ms", Bound::AtMost, 5};
    const Target worst{"stream point after its reply, worst", "ms", Bound::AtMost, 20};
    for (auto _ : state) {
        SimProcess sim({"--wire-timing", "--seed", "785"});
        ScratchProgram scratch(kLinkSerial1, std::make_unique<RealTickClock>(), PictureUse::Ignore);
        LinkOptions link;
        link.serialDevice = sim.Path();
        if (sim.Path().empty() || scratch.Start(link)) {
            ReportNotMeasured(median, "the program did not start on the simulator");
            ReportNotMeasured(worst, "the program did not start on the simulator");
            return;
        }
        Program& p = *scratch.program;
        auto stamping = std::make_unique<StampingTransport>(std::move(p.transport));
        StampingTransport& stamps = *stamping;
        p.transport = std::move(stamping);
        for (const char* piece : {"CI0,0;GM0,0\r", "CP2,1E4;DT0\r"}) {
            SendCommand(p, piece);
        }
        SetScanPoints(p, kPoints);
        auto opened = RemoteServer::Open(ListenAddress{"127.0.0.1", 0});
        auto server = std::get<std::unique_ptr<RemoteServer>>(std::move(opened));
        const uint16_t port = server->Port();
        RemoteControl control(p, std::move(server), "serial");
        control.Connect();
        std::vector<steady_clock::time_point> replies;
        auto remoteStep = p.calls.acquisitionStep;
        p.calls.acquisitionStep = [&](AcquisitionStep step) {
            if (step == AcquisitionStep::Point || step == AcquisitionStep::ScanEnd) {
                replies.push_back(stamps.lastReply);
            }
            remoteStep(step);
        };

        std::vector<steady_clock::time_point> arrivals;
        std::string sample;
        std::atomic<bool> streaming = false;
        std::thread client([&] {
            RemoteClient stream(port);
            stream.Send("SYST:STRE ON\n");
            streaming = true;
            while (auto line = stream.Line()) {
                const auto now = steady_clock::now();
                if (line->starts_with("{\"scan\"")) {
                    arrivals.push_back(now);
                    sample = *line;
                }
                if (line->find("\"last\":true") != std::string::npos) {
                    return;
                }
            }
        });
        // The stream's command is served by the main loop before the scan starts.
        scratch.RunUntil([&] { return streaming.load(); }, std::chrono::seconds(10));
        scratch.RunUntil([] { return false; }, std::chrono::seconds(1));
        p.scan.scansRequested = 1;
        StartAcquisition(p);
        scratch.RunUntil([&] { return ScanComplete(p, kPoints); }, std::chrono::seconds(60));
        client.join();

        std::vector<double> delays;
        for (size_t i = 0; i < std::min(arrivals.size(), replies.size()); ++i) {
            delays.push_back(Millis(arrivals[i] - replies[i]));
        }
        if (delays.size() != kPoints) {
            ReportNotMeasured(median, std::to_string(delays.size()) + " points streamed");
            ReportNotMeasured(worst, std::to_string(delays.size()) + " points streamed");
            return;
        }
        // The reference: a line of a point's length echoed over loopback, as often.
        EchoServer echo;
        RemoteClient echoClient(echo.Port());
        std::vector<double> echoes;
        for (int i = 0; i < kPoints; ++i) {
            const auto start = steady_clock::now();
            echoClient.Send(sample + "\n");
            echoClient.Line();
            echoes.push_back(Millis(steady_clock::now() - start));
        }
        const Repeated of = OfRuns(delays);
        const Repeated ref = OfRuns(echoes);
        ReportAgainstTarget(
            state, median, of,
            "over " + std::to_string(kPoints) + " points of one scan; the echo of a " +
                std::to_string(sample.size()) + "-byte line: min " + std::to_string(ref.min) +
                " ms, median " + std::to_string(ref.median) + " ms");
        ReportAgainstTarget(state, worst, *std::max_element(delays.begin(), delays.end()));
    }
}
BENCHMARK(StreamDelay)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
