#include "config/ql5con/ql5con_options.h"

#include <map>
#include <optional>

namespace ql5con {

namespace {

const std::map<std::string, DisplayKind>& DisplayNames() {
    static const std::map<std::string, DisplayKind> names{
        {"720x348", DisplayKind::Colour720x348},
        {"640x480", DisplayKind::Colour640x480},
        {"720x348-mono", DisplayKind::Mono720x348},
    };
    return names;
}

struct Cursor {
    const std::vector<std::string>& args;
    size_t next = 0;
    bool Done() const { return next >= args.size(); }
    const std::string& Take() { return args[next++]; }
};

// Takes the value of option `name` into `target`; a message when it is missing.
std::optional<std::string> TakeValue(Cursor& c, const std::string& name, std::string& target) {
    if (c.Done()) {
        return name + " needs a value";
    }
    target = c.Take();
    return std::nullopt;
}

std::optional<std::string> TakeDisplay(Cursor& c, Options& o) {
    std::string kind;
    if (auto error = TakeValue(c, "--display", kind)) {
        return error;
    }
    auto it = DisplayNames().find(kind);
    if (it == DisplayNames().end()) {
        return "unknown display \"" + kind + "\" (720x348, 640x480 or 720x348-mono)";
    }
    o.display = it->second;
    return std::nullopt;
}

std::optional<std::string> Apply(Options& o, const std::string& name, Cursor& c) {
    if (name == "--headless") {
        o.host = HostKind::Headless;
    } else if (name == "--real-time") {
        o.clock = ClockKind::Real;
    } else if (name == "--keys") {
        return TakeValue(c, name, o.keysPath);
    } else if (name == "--screenshot") {
        return TakeValue(c, name, o.screenshotPath);
    } else if (name == "--events") {
        return TakeValue(c, name, o.eventsPath);
    } else if (name == "--display") {
        return TakeDisplay(c, o);
    } else if (name == "--help" || name == "-h") {
        o.help = true;
    } else {
        return "unknown option \"" + name + "\"";
    }
    return std::nullopt;
}

}  // namespace

std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args) {
    Options options;
    Cursor c{args};
    while (!c.Done()) {
        const std::string name = c.Take();
        if (auto error = Apply(options, name, c)) {
            return *error;
        }
    }
    if (options.host == HostKind::Headless && options.keysPath.empty() && !options.help) {
        return std::string("--headless needs --keys FILE");
    }
    if (options.host == HostKind::Window &&
        !(options.keysPath.empty() && options.screenshotPath.empty() &&
          options.eventsPath.empty())) {
        return std::string("--keys, --screenshot and --events need --headless");
    }
    return options;
}

std::string UsageText() {
    return "usage: ql5con [--display 720x348|640x480|720x348-mono]\n"
           "       ql5con --headless --keys FILE [--screenshot FILE.png] [--events FILE]\n"
           "              [--real-time] [--display ...]\n"
           "Asks how QL785 reaches the counter and writes QL785.CFG into the current directory.\n";
}

}  // namespace ql5con
