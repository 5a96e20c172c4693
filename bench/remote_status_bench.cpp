// What the IEEE 488.2 status of every connection costs a query: *IDN? asked of the real program
// (ql785 --headless --listen, idle in demonstration mode) beside a loopback echo of the same reply
// bytes in the same run, asked in turns so that a drift of the machine falls on both; and the
// same with the status busy (errors queued, events and enables set, a stream told of settings).

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/echo_server.h"
#include "bench/targets.h"
#include "tests/support/remote_run.h"
#include "tests/support/scratch_dir.h"

namespace {

using std::chrono::steady_clock;

double MillisSince(steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(steady_clock::now() - start).count();
}

// *IDN? `asks` times beside the echo of its answer; the ratio of their medians (and minima).
Repeated IdentityOverEcho(RemoteClient& client, RemoteClient& echo, int asks, std::string& note) {
    const std::string reply = client.Ask("*IDN?").value_or("");
    std::vector<double> idn, echoes;
    for (int i = 0; i < asks; ++i) {
        auto start = steady_clock::now();
        client.Ask("*IDN?");
        idn.push_back(MillisSince(start));
        start = steady_clock::now();
        echo.Send(reply + "\n");
        echo.Line();
        echoes.push_back(MillisSince(start));
    }
    const Repeated ask = OfRuns(idn);
    const Repeated ref = OfRuns(echoes);
    note = "*IDN?: min " + std::to_string(ask.min) + " ms, median " + std::to_string(ask.median) +
           " ms; echo of its " + std::to_string(reply.size() + 1) + " bytes: min " +
           std::to_string(ref.min) + " ms, median " + std::to_string(ref.median) + " ms";
    return Repeated{ask.min / ref.min, ask.median / ref.median, ask.runs};
}

void IdentityRoundTrip(benchmark::State& state) {
    constexpr int kAsks = 5000;
    const Target idle{"*IDN? round trip over an echo of its bytes", "x", Bound::AtMost, 1.25};
    const Target busy{"*IDN? round trip with the status busy, over an echo", "x", Bound::AtMost,
                      1.25};
    for (auto _ : state) {
        ScratchDir dir{"remote-status-bench"};
        dir.WriteConfig(4);
        ListeningProgram program(dir.Path(), {});
        if (program.Port() == 0) {
            ReportNotMeasured(idle, "the program did not listen");
            ReportNotMeasured(busy, "the program did not listen");
            return;
        }
        RemoteClient client(program.Port());
        EchoServer echoServer;
        RemoteClient echo(echoServer.Port());
        std::string note;
        ReportAgainstTarget(state, idle, IdentityOverEcho(client, echo, kAsks, note), note);
        // Errors queued, their events set and enabled, *OPC waiting on nothing, a stream open.
        RemoteClient stream(program.Port());
        stream.Send("SYST:STRE ON\n");
        client.Ask("*ESE 255;*SRE 255;FOO;SCAN:COUN 0;*OPC;*OPC?");
        ReportAgainstTarget(state, busy, IdentityOverEcho(client, echo, kAsks, note), note);
        client.Send("SYST:EXIT\n");
        program.Wait();
    }
}
BENCHMARK(IdentityRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
