#pragma once
// The command line of the configuration program: the display, and the headless host for
// scripted runs.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/host_options.h"

namespace ql5con {

struct Options : HostOptions {
    bool help = false;
    // --probe [DEVICE...]: find the counter and offer to write QL785.CFG for it, instead of
    // the dialogue.
    std::optional<std::vector<std::string>> probe;
    // --find-port PORT [DEVICE...]: find the counter for serial port PORT (1 or 2) of QL785.CFG
    // and offer to keep the device it answers on for that port.
    std::optional<int> findPort;
    std::vector<std::string> findPortDevices;
};

// The options, or a message saying what is wrong with the command line.
std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args);

std::string UsageText();

}  // namespace ql5con
