#pragma once
// The command line of the configuration program: the display, and the headless host for
// scripted runs.

#include <string>
#include <variant>
#include <vector>

#include "display/gfx/gfx.h"

namespace ql5con {

enum class HostKind { Window, Headless };
enum class ClockKind { Virtual, Real };

struct Options {
    DisplayKind display = DisplayKind::Colour720x348;
    HostKind host = HostKind::Window;
    std::string keysPath;        // headless: the key script
    std::string screenshotPath;  // headless: the screen at the end
    std::string eventsPath;      // headless: the event log
    ClockKind clock = ClockKind::Virtual;
    bool help = false;
};

// The options, or a message saying what is wrong with the command line.
std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args);

std::string UsageText();

}  // namespace ql5con
