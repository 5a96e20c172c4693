#pragma once
// The command line of QL785.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/dos_names.h"
#include "gfx/gfx.h"
#include "link/open_link.h"
#include "remote/listen_address.h"

enum class HostKind { Window, Headless };
enum class ClockKind { Virtual, Real };

struct ProgramOptions {
    DisplayKind display = DisplayKind::Colour720x348;
    HostKind host = HostKind::Window;
    std::string keysPath;        // headless: the key script
    std::string screenshotPath;  // headless: the screen at the end
    std::string eventsPath;      // headless: the event log
    ClockKind clock = ClockKind::Virtual;
    LinkOptions link;
    DriveMap drives;                      // --drive C=DIR
    std::optional<ListenAddress> listen;  // --listen [HOST:]PORT: the command server
    bool help = false;
};

// The options, or a message saying what is wrong with the command line.
std::variant<ProgramOptions, std::string> ParseOptions(const std::vector<std::string>& args);

std::string UsageText();
