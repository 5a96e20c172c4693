#pragma once
// The command line of ql530-sim:
//   ql530-sim [--device PATH] [--seed N] [--wire-timing] [--log FILE]
//             [--front-panel-every SECONDS] [--setup COMMANDS] [--hang-up-after LINES]
//             [--gpib-controller [--gpib-address N]] [--tcp [HOST:]PORT]
//   ql530-sim --help

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/wire_pacer.h"

// The front panel changes no more often than every tenth of a second (the loop wakes for each
// change) and at least once a day (the period stays a count of microseconds far from overflow).
constexpr double kMinFrontPanelSeconds = 0.1;
constexpr double kMaxFrontPanelSeconds = 86400;

// --tcp: where to listen instead of a pty; the loopback address unless a host is given.
struct SimTcpAddress {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: a free port
};

struct SimOptions {
    std::optional<std::string> device;  // serve on this serial device instead of a pty
    std::optional<SimTcpAddress> tcp;   // serve on a TCP port instead of a pty
    std::optional<uint64_t> seed;
    WireTiming wireTiming = WireTiming::Instant;
    std::optional<std::string> logPath;
    std::optional<double> frontPanelEverySeconds;
    // Commands the counter carries out at power-on, as if a computer had sent them
    // (e.g. "NP5;CP2,1E4;DT0"); their replies are dropped.
    std::optional<std::string> setupCommands;
    std::optional<long> hangUpAfterLines;  // then leave the line, as an unplugged cable would
    // Serve a USB-GPIB controller's "++" protocol with the counter on its bus at this address
    // (--gpib-controller, --gpib-address N).
    std::optional<int> gpibControllerAddress;
    bool help = false;  // --help: print the usage and serve nothing
};

struct SimUsageError {
    std::string message;
};

extern const char* const kSimUsage;

// The arguments after the program name.
std::variant<SimOptions, SimUsageError> ParseSimOptions(const std::vector<std::string>& args);
