/*
 * Turns the command line into SimOptions or the first error found. ParseSimOptions walks the
 * arguments once, handling flags itself and passing the options that TakesValue lists to
 * ApplyValued, which uses ParseNumber where a number is needed. The GPIB address is held aside
 * until the whole line is read, because it is accepted only together with --gpib-controller.
 */
#include "sim/sim_options.h"

#include <charconv>

#include "sim/gpib_controller.h"

const char* const kSimUsage =
    "usage: ql530-sim [--device PATH] [--seed N] [--wire-timing] [--log FILE]\n"
    "                 [--front-panel-every SECONDS] [--setup COMMANDS]\n"
    "                 [--hang-up-after LINES] [--gpib-controller [--gpib-address N]]\n"
    "       ql530-sim --help | --version\n"
    "--front-panel-every takes 0.1 to 86400 seconds, --gpib-address 0 to 30 (8 when not\n"
    "given).\n";

namespace {

template <typename Number>
std::optional<Number> ParseNumber(const std::string& text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" reads 12 with `end` short of
    // the text's end; empty or overflowing text sets the error.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Applies the option `name` with `value`; false when the value is not acceptable.
bool ApplyValued(SimOptions& options, std::optional<int>& gpibAddress, const std::string& name,
                 const std::string& value) {
    if (name == "--device") {
        options.device = value;
    } else if (name == "--log") {
        options.logPath = value;
    } else if (name == "--seed") {
        options.seed = ParseNumber<uint64_t>(value);
        return options.seed.has_value();
    } else if (name == "--setup") {
        options.setupCommands = value;
    } else if (name == "--hang-up-after") {
        options.hangUpAfterLines = ParseNumber<long>(value);
        return options.hangUpAfterLines && *options.hangUpAfterLines > 0;
    } else if (name == "--gpib-address") {
        gpibAddress = ParseNumber<int>(value);
        return gpibAddress && *gpibAddress >= 0 && *gpibAddress <= kHighestSimGpibAddress;
    } else {
        // Every name not matched above lands here, so an option added to TakesValue needs its own
        // branch, or its value is taken as the front panel's period.
        options.frontPanelEverySeconds = ParseNumber<double>(value);
        // Written so that NaN fails too.
        return options.frontPanelEverySeconds &&
               *options.frontPanelEverySeconds >= kMinFrontPanelSeconds &&
               *options.frontPanelEverySeconds <= kMaxFrontPanelSeconds;
    }
    return true;
}

bool TakesValue(const std::string& name) {
    return name == "--device" || name == "--log" || name == "--seed" ||
           name == "--front-panel-every" || name == "--setup" || name == "--hang-up-after" ||
           name == "--gpib-address";
}

}  // namespace

std::variant<SimOptions, SimUsageError> ParseSimOptions(const std::vector<std::string>& args) {
    SimOptions options;
    bool gpibController = false;
    std::optional<int> gpibAddress;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--wire-timing") {
            options.wireTiming = WireTiming::Baud19200;
        } else if (name == "--gpib-controller") {
            gpibController = true;
        } else if (!TakesValue(name)) {
            return SimUsageError{"unknown option " + name};
        } else if (i + 1 == args.size()) {
            return SimUsageError{name + " needs a value"};
        } else if (!ApplyValued(options, gpibAddress, name, args[++i])) {
            // `name` still refers to the option while `i` already stands on its value: "--seed x"
            // reports "bad value for --seed: x".
            return SimUsageError{"bad value for " + name + ": " + args[i]};
        }
    }
    // Checked after the loop so that the two options may come in either order.
    if (gpibAddress && !gpibController) {
        return SimUsageError{"--gpib-address needs --gpib-controller"};
    }
    if (gpibController) {
        options.gpibControllerAddress = gpibAddress.value_or(kDefaultSimGpibAddress);
    }
    return options;
}
