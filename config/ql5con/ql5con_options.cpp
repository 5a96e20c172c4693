#include "config/ql5con/ql5con_options.h"

namespace ql5con {

std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args) {
    Options options;
    const auto own = [&options](const std::string& name,
                                ArgumentCursor& c) -> std::optional<std::string> {
        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--probe") {
            options.probe = c.TakeWords();  // the devices
        } else {
            return "unknown option \"" + name + "\"";
        }
        return std::nullopt;
    };
    if (auto error = ReadCommandLine(options, args, own)) {
        return *error;
    }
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
           "       ql5con --help | --version\n"
           "Asks how QL785 reaches the counter and writes QL785.CFG into the current directory.\n"
           "--probe finds the counter on the serial devices (or those named) and offers to write\n"
           "QL785.CFG for it.\n";
}

}  // namespace ql5con
