// ql530-sim: a simulated QL530 counter on a pseudo-terminal (or a serial device, or a TCP port),
// for running QL785 and its tests without the instrument, on its own serial line or behind a
// simulated USB-GPIB controller. The first line of output is the device to open.

#include <sys/prctl.h>

#include <csignal>
#include <iostream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/stop_request.h"
#include "base/version.h"
#include "sim/counter.h"
#include "sim/line_endpoint.h"
#include "sim/line_log.h"
#include "sim/serve_loop.h"
#include "sim/sim_clock.h"
#include "sim/sim_options.h"
#include "sim/tcp_listener.h"

namespace {

constexpr int kUsageStatus = 64;

LineEndpoint OpenEndpoint(const SimOptions& options) {
    return options.device ? LineEndpoint::OpenSerialDevice(*options.device)
                          : LineEndpoint::OpenPseudoTerminal();
}

int Run(const SimOptions& options) {
    // SIGTERM, SIGINT and SIGHUP end the serving between two passes of its loop, with the last
    // reply sent and logged, instead of killing it at any point.
    StopRequest stop;
    stop.Route();
    // A network client that leaves while a reply goes out is no reason to end.
    std::signal(SIGPIPE, SIG_IGN);
    std::optional<TcpListener> listener;
    std::optional<LineEndpoint> endpoint;
    if (options.tcp) {
        listener.emplace(TcpListener::Listen(options.tcp->host, options.tcp->port));
    } else {
        endpoint.emplace(OpenEndpoint(options));
    }
    LineLog log = options.logPath ? LineLog(*options.logPath) : LineLog();
    if (options.logPath && !log.IsOpen()) {
        throw std::runtime_error("Cannot open the log file " + *options.logPath);
    }
    if (options.wireTiming == WireTiming::Baud19200) {
        // Reply bytes are due every 0.57 ms; Linux's default timer slack of 50 us would make
        // each one late.
        prctl(PR_SET_TIMERSLACK, 1, 0, 0, 0);
    }
    SteadySimClock clock;
    SimulatedCounter counter(clock, options.seed);
    if (options.setupCommands) {
        counter.Feed(*options.setupCommands + "\r");
        counter.TakeOutput();
    }
    ServeSetup setup{options.wireTiming, options.frontPanelEverySeconds,
                     options.seed ? *options.seed + 1 : std::random_device()(),
                     options.hangUpAfterLines, options.gpibControllerAddress};
    if (listener) {
        std::cout << listener->Address() << std::endl;
        return ServeClients(listener->Descriptor(), counter, clock, log, setup, stop);
    }
    std::cout << endpoint->Path() << std::endl;
    return Serve(endpoint->Descriptor(), counter, clock, log, setup, stop);
}

}  // namespace

int main(int argc, char** argv) {
    if (AsksForVersion(argc, argv)) {
        return AnswerVersion("ql530-sim", 1);
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = ParseSimOptions(args);
    if (auto* error = std::get_if<SimUsageError>(&parsed)) {
        std::cerr << "ql530-sim: " << error->message << '\n' << kSimUsage;
        return kUsageStatus;
    }
    const SimOptions& options = std::get<SimOptions>(parsed);
    if (options.help) {
        std::cout << kSimUsage;
        return std::cout.flush() ? 0 : 1;
    }
    try {
        return Run(options);
    } catch (const std::exception& failure) {
        std::cerr << "ql530-sim: " << failure.what() << '\n';
        return 1;
    }
}
