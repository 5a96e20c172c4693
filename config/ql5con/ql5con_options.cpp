/*
 * Turns the command line into an Options value or into one message saying what is wrong. A lambda
 * handles this program's own options and is handed to ReadCommandLine together with the same
 * Options object, and a check of the host options follows. The first error found is returned and
 * the partly filled options are dropped.
 */
#include "config/ql5con/ql5con_options.h"

namespace ql5con {

std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args) {
    Options options;
    // Returns nothing when the option was taken and a message when it was not. It writes through
    // the reference to options, so it must not outlive this call.
    const auto own = [&options](const std::string& name,
                                ArgumentCursor& c) -> std::optional<std::string> {
        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--probe") {
            // The optional is set even when no words follow: an empty list asks for a probe of
            // every port, while an unset optional means --probe was not given.
            options.probe = c.TakeWords();  // the devices
        } else if (name == "--find-port") {
            // The Done test keeps Take from being called with no argument left; a missing port
            // then fails the next check and is reported as "".
            const std::string port = c.Done() ? "" : c.Take();
            if (port != "1" && port != "2") {
                return "--find-port takes serial port 1 or 2, not \"" + port + "\"";
            }
            options.findPort = port == "1" ? 1 : 2;
            options.findPortDevices = c.TakeWords();
        } else {
            return "unknown option \"" + name + "\"";
        }
        return std::nullopt;
    };
    if (auto error = ReadCommandLine(options, args, own)) {
        return *error;
    }
    // Runs after the whole line has been read, so it sees the final options whatever order they
    // came in.
    if (auto error = HostOptionsError(options, options.help)) {
        return *error;
    }
    return options;
}

std::string UsageText() {
    return "usage: ql5con [--display 720x348|640x480|720x348-mono]\n"
           "       ql5con --headless --keys FILE [--screenshot FILE.png] [--events FILE]\n"
           "              [--real-time] [--display ...]\n"
           "       ql5con --probe [DEVICE...]\n"
           "       ql5con --find-port 1|2 [DEVICE...]\n"
           "       ql5con --help | --version\n"
           "Asks how QL785 reaches the counter and writes QL785.CFG into the current directory.\n"
           "--probe finds the counter on the serial devices (or those named) and offers to write\n"
           "QL785.CFG for it. --find-port finds it in the same way and offers to keep the device\n"
           "it answers on as serial port 1 or 2 of QL785.CFG (in ~/.config/ql785/serial-ports).\n";
}

}  // namespace ql5con
