/*
 * Turns the command line into ProgramOptions or a message saying what is wrong. The shared host
 * reader goes through the arguments and hands the options it doesn't know to a callback here,
 * which stores each value or returns an error. Defaults and rules that span several options are
 * applied only after the whole line has been read, so the order in which options are given doesn't
 * matter to them.
 */
#include "frame/entry/options.h"

#include <charconv>

#include "link/transport/gpib_controller_line.h"

namespace {

// A whole number of type T from all of `text`.
template <typename T>
bool ReadWhole(const std::string& text, T& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing has to reach the end of the text: "12x" stops at the x and is refused, as are an
    // empty text, a leading space or plus sign, and a number too large for T.
    return ec == std::errc() && end == text.data() + text.size();
}

// Like the other Take helpers, returns nothing on success and a message on failure; the link is
// changed only once the value has passed.
std::optional<std::string> TakeGpibAddress(ArgumentCursor& c, LinkOptions& link) {
    std::string text;
    if (auto error = TakeOptionValue(c, "--gpib-address", text)) {
        return error;
    }
    int address = -1;
    if (!ReadWhole(text, address) || address < 0 || address > kHighestGpibAddress) {
        return "--gpib-address needs a GPIB address from 0 to 30, not \"" + text + "\"";
    }
    link.gpibAddress = address;
    return std::nullopt;
}

std::optional<std::string> TakeSeed(ArgumentCursor& c, LinkOptions& link) {
    std::string text;
    if (auto error = TakeOptionValue(c, "--seed", text)) {
        return error;
    }
    // Being unsigned, the seed takes no minus sign: "-1" is refused rather than wrapped round to a
    // huge number.
    uint64_t seed = 0;
    if (!ReadWhole(text, seed)) {
        return "--seed needs a whole number, not \"" + text + "\"";
    }
    link.simulatedSeed = seed;
    return std::nullopt;
}

std::optional<std::string> TakeDrive(ArgumentCursor& c, DriveMap& drives) {
    std::string mapping;
    if (auto error = TakeOptionValue(c, "--drive", mapping)) {
        return error;
    }
    return AddDriveMapping(drives, mapping);
}

std::optional<std::string> TakeListenAddress(ArgumentCursor& c, ProgramOptions& o) {
    std::string text;
    if (auto error = TakeOptionValue(c, "--listen", text)) {
        return error;
    }
    auto address = ParseListenAddress(text);
    if (const auto* message = std::get_if<std::string>(&address)) {
        return *message;
    }
    // A later --listen replaces an earlier one, whereas each --allow adds a net to the list.
    o.listen = std::get<ListenAddress>(address);
    return std::nullopt;
}

std::optional<std::string> TakeAllowedNet(ArgumentCursor& c, ProgramOptions& o) {
    std::string text;
    if (auto error = TakeOptionValue(c, "--allow", text)) {
        return error;
    }
    auto net = ParseAllowedNet(text);
    if (const auto* message = std::get_if<std::string>(&net)) {
        return *message;
    }
    o.allowed.push_back(std::get<AllowedNet>(net));
    return std::nullopt;
}

// The options of QL785 that the host does not read.
std::optional<std::string> ApplyProgramOption(ProgramOptions& o, const std::string& name,
                                              ArgumentCursor& c) {
    if (name == "--serial-port") {
        return TakeOptionValue(c, name, o.link.serialDevice);
    }
    if (name == "--gpib-controller") {
        return TakeOptionValue(c, name, o.link.gpibController);
    }
    if (name == "--gpib-address") {
        return TakeGpibAddress(c, o.link);
    }
    if (name == "--seed") {
        return TakeSeed(c, o.link);
    }
    if (name == "--drive") {
        return TakeDrive(c, o.drives);
    }
    if (name == "--listen") {
        return TakeListenAddress(c, o);
    }
    if (name == "--allow") {
        return TakeAllowedNet(c, o);
    }
    if (name == "--read-only") {
        o.readOnly = true;
        return std::nullopt;
    }
    if (name == "--simulated-gpib") {
        o.link.gpibCounter = GpibCounter::InProcess;
        return std::nullopt;
    }
    if (name == "--no-record") {
        o.recording = RecordSwitch::Off;
        return std::nullopt;
    }
    if (name == "--help" || name == "-h") {
        o.help = true;
        return std::nullopt;
    }
    if (name == "--probe") {
        // Setting the optional is what asks for a probe, so an empty device list still counts as
        // one.
        o.probe = c.TakeWords();  // the devices
        return std::nullopt;
    }
    return "unknown option \"" + name + "\"";
}

}  // namespace

std::variant<ProgramOptions, std::string> ParseOptions(const std::vector<std::string>& args) {
    ProgramOptions options;
    // The callback writes into the same object the host reader fills, so options must outlive the
    // call below.
    const auto own = [&options](const std::string& name, ArgumentCursor& c) {
        return ApplyProgramOption(options, name, c);
    };
    if (auto error = ReadCommandLine(options, args, own)) {
        return *error;
    }
    // A command server keeps the clock its clients live by; headless without a key script it
    // is a service, which runs until it is told to end.
    if (options.listen) {
        // Set before HostOptionsError, so that check sees the clock and script end the run will
        // really use. With --headless --listen 5000 and no --keys the run goes on until told to
        // end; adding --keys leaves the script end as it was read.
        options.clock = HostClock::Real;
        if (options.host == HostMode::Headless && !options.keysPath) {
            options.scriptEnd = ScriptEnd::RunsOn;
        }
    }
    // Both options only restrict the clients of a command server, so they mean nothing without
    // one. When both are given, the message names --read-only.
    if (!options.listen && (options.readOnly || !options.allowed.empty())) {
        return std::string(options.readOnly ? "--read-only" : "--allow") + " needs --listen";
    }
    if (auto error = HostOptionsError(options, options.help)) {
        return *error;
    }
    // The reverse is allowed: a controller may be named without an address.
    if (options.link.gpibAddress && !options.link.gpibController) {
        return std::string("--gpib-address needs --gpib-controller");
    }
    return options;
}

// Printed on the output for --help, and on the error output after the message when the command
// line is refused.
std::string UsageText() {
    return "usage: ql785 [--display 720x348|640x480|720x348-mono] [--serial-port DEVICE]\n"
           "             [--simulated-gpib] [--seed N] [--drive C=DIR]...\n"
           "             [--gpib-controller DEVICE [--gpib-address N]]\n"
           "             [--listen [HOST:]PORT [--allow ADDRESS[/PREFIX]]... [--read-only]]\n"
           "             [--no-record]\n"
           "       ql785 --headless --keys FILE [--screenshot FILE.png] [--events FILE]\n"
           "             [--real-time] [other options as above]\n"
           "       ql785 --headless --listen [HOST:]PORT [--keys FILE] [other options]\n"
           "       ql785 --probe [DEVICE...]   finds the counter and prints how to reach it\n"
           "       ql785 --help | --version\n"
           "Runs in the current directory, which must hold QL785.CFG.\n";
}
