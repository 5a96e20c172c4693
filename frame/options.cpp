/*
 * Turns the argument list into a ProgramOptions, or into one message at the first fault found.
 * ParseOptions reads an option name and hands it to Apply, which takes any value from the same
 * Cursor, so the loop resumes after that value. Rules that join several options are checked once
 * the whole line has been read, which lets the options come in any order.
 */
#include "frame/options.h"

#include <charconv>
#include <map>

#include "link/transport/gpib_controller_line.h"

namespace {

// The map is built on the first call and shared by later ones. Its names are repeated by hand in
// the unknown-display message and in UsageText, so a new display has to be added in all three
// places.
const std::map<std::string, DisplayKind>& DisplayNames() {
    static const std::map<std::string, DisplayKind> names{
        {"720x348", DisplayKind::Colour720x348},
        {"640x480", DisplayKind::Colour640x480},
        {"720x348-mono", DisplayKind::Mono720x348},
    };
    return names;
}

// A reading position in the arguments. It holds a reference, so the vector must outlive it.
struct Cursor {
    const std::vector<std::string>& args;
    size_t next = 0;
    bool Done() const { return next >= args.size(); }
    // Must not be called once Done() is true, as the index is not checked here.
    const std::string& Take() { return args[next++]; }
};

// Reads the value of an option that takes one; empty when it is missing.
std::optional<std::string> ValueOf(Cursor& c) {
    if (c.Done()) {
        return std::nullopt;
    }
    // The next argument is taken whatever it looks like: in "--keys --headless" the key script is
    // named "--headless" and the host stays a window.
    return c.Take();
}

// Applies one option to `o`. An empty result means success and a string is the message for the
// user. A plain setting given twice keeps the later value.
std::optional<std::string> Apply(ProgramOptions& o, const std::string& name, Cursor& c) {
    // Writes `target` only when a value was there; otherwise the message names the option.
    auto needValue = [&](std::string& target) -> std::optional<std::string> {
        auto v = ValueOf(c);
        if (!v) {
            return name + " needs a value";
        }
        target = *v;
        return std::nullopt;
    };
    if (name == "--headless") {
        o.host = HostKind::Headless;
    } else if (name == "--real-time") {
        o.clock = ClockKind::Real;
    } else if (name == "--keys") {
        return needValue(o.keysPath);
    } else if (name == "--screenshot") {
        return needValue(o.screenshotPath);
    } else if (name == "--events") {
        return needValue(o.eventsPath);
    } else if (name == "--serial-port") {
        std::string device;
        if (auto error = needValue(device)) {
            return error;
        }
        o.link.serialDevice = device;
    } else if (name == "--gpib-controller") {
        std::string device;
        if (auto error = needValue(device)) {
            return error;
        }
        o.link.gpibController = device;
    } else if (name == "--gpib-address") {
        std::string text;
        if (auto error = needValue(text)) {
            return error;
        }
        int address = -1;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), address);
        // The whole text must be digits in range: "7x" parses as 7 but stops before the x and is
        // refused, "-1" parses and fails the range test, and empty text sets `ec`.
        if (ec != std::errc() || end != text.data() + text.size() || address < 0 ||
            address > kHighestGpibAddress) {
            return "--gpib-address needs a GPIB address from 0 to 30, not \"" + text + "\"";
        }
        o.link.gpibAddress = address;
    } else if (name == "--simulated-gpib") {
        o.link.gpibCounter = GpibCounter::InProcess;
    } else if (name == "--seed") {
        std::string text;
        if (auto error = needValue(text)) {
            return error;
        }
        // Being unsigned, the parse refuses a minus sign as well as a number too large for 64
        // bits.
        uint64_t seed = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
        if (ec != std::errc() || end != text.data() + text.size()) {
            return "--seed needs a whole number, not \"" + text + "\"";
        }
        o.link.simulatedSeed = seed;
    } else if (name == "--display") {
        std::string kind;
        if (auto error = needValue(kind)) {
            return error;
        }
        auto it = DisplayNames().find(kind);
        if (it == DisplayNames().end()) {
            return "unknown display \"" + kind + "\" (720x348, 640x480 or 720x348-mono)";
        }
        o.display = it->second;
    } else if (name == "--drive") {
        std::string mapping;
        if (auto error = needValue(mapping)) {
            return error;
        }
        // Each --drive adds to the same map, so the option may be repeated; a message from the
        // mapping becomes this option's result.
        return AddDriveMapping(o.drives, mapping);
    } else if (name == "--listen") {
        std::string text;
        if (auto error = needValue(text)) {
            return error;
        }
        auto address = ParseListenAddress(text);
        // The parser returns either a message or an address, so the string is tested for before
        // the address is taken out.
        if (const auto* message = std::get_if<std::string>(&address)) {
            return *message;
        }
        o.listen = std::get<ListenAddress>(address);
    } else if (name == "--help" || name == "-h") {
        o.help = true;
    } else {
        return "unknown option \"" + name + "\"";
    }
    return std::nullopt;
}

}  // namespace

std::variant<ProgramOptions, std::string> ParseOptions(const std::vector<std::string>& args) {
    ProgramOptions options;
    Cursor c{args};
    while (!c.Done()) {
        const std::string name = c.Take();
        if (auto error = Apply(options, name, c)) {
            return *error;
        }
    }
    // A headless run needs a key script or a listening port as its source of input. A request for
    // help is let through without either.
    if (options.host == HostKind::Headless && options.keysPath.empty() && !options.listen &&
        !options.help) {
        return std::string("--headless needs --keys FILE or --listen");
    }
    if (options.link.gpibAddress && !options.link.gpibController) {
        return std::string("--gpib-address needs --gpib-controller");
    }
    // These three paths belong to a headless run, so a single one of them with the window host is
    // refused.
    if (options.host == HostKind::Window &&
        !(options.keysPath.empty() && options.screenshotPath.empty() &&
          options.eventsPath.empty())) {
        return std::string("--keys, --screenshot and --events need --headless");
    }
    return options;
}

std::string UsageText() {
    return "usage: ql785 [--display 720x348|640x480|720x348-mono] [--serial-port DEVICE]\n"
           "             [--simulated-gpib] [--seed N] [--drive C=DIR]...\n"
           "             [--gpib-controller DEVICE [--gpib-address N]]\n"
           "             [--listen [HOST:]PORT]\n"
           "       ql785 --headless --keys FILE [--screenshot FILE.png] [--events FILE]\n"
           "             [--real-time] [other options as above]\n"
           "       ql785 --headless --listen [HOST:]PORT [--keys FILE] [other options]\n"
           "Runs in the current directory, which must hold QL785.CFG.\n";
}
