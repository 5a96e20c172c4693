#include "config/ql5con/ql5con_options.h"

namespace ql5con {

std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args) {
    Options options;
    ArgumentCursor c{args};
    while (!c.Done()) {
        const std::string name = c.Take();
        OptionTaken taken = OptionTaken::No;
        if (auto error = ApplyHostOption(options, name, c, taken)) {
            return *error;
        }
        if (taken == OptionTaken::Yes) {
            continue;
        }
        if (name == "--help" || name == "-h") {
            options.help = true;
        } else {
            return "unknown option \"" + name + "\"";
        }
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
           "       ql5con --help | --version\n"
           "Asks how QL785 reaches the counter and writes QL785.CFG into the current directory.\n";
}

}  // namespace ql5con
