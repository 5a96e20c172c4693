#include "sim/sim_options.h"

#include <charconv>

#include "sim/gpib_controller.h"

const char* const kSimUsage =
    "usage: ql530-sim [--device PATH] [--seed N] [--wire-timing] [--log FILE]\n"
    "                 [--front-panel-every SECONDS] [--setup COMMANDS]\n"
    "                 [--hang-up-after LINES] [--gpib-controller [--gpib-address N]]\n"
    "                 [--tcp [HOST:]PORT]\n"
    "       ql530-sim --help | --version\n"
    "--front-panel-every takes 0.1 to 86400 seconds, --gpib-address 0 to 30 (8 when not\n"
    "given), --tcp a port from 0 (a free one) to 65535 on 127.0.0.1 unless HOST is given.\n";

namespace {

template <typename Number>
std::optional<Number> ParseNumber(const std::string& text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "[HOST:]PORT"; the host may be an IPv6 address in brackets.
std::optional<SimTcpAddress> ParseTcpAddress(const std::string& text) {
    SimTcpAddress address;
    const size_t colon = text.rfind(':');
    std::string port = text;
    if (colon != std::string::npos) {
        address.host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (address.host.size() >= 2 && address.host.front() == '[' && address.host.back() == ']') {
            address.host = address.host.substr(1, address.host.size() - 2);
        }
    }
    const std::optional<int> number = ParseNumber<int>(port);
    if (address.host.empty() || !number || *number < 0 || *number > 65535) {
        return std::nullopt;
    }
    address.port = *number;
    return address;
}

// Applies the option `name` with `value`; false when the value is not acceptable.
bool ApplyValued(SimOptions& options, std::optional<int>& gpibAddress, const std::string& name,
                 const std::string& value) {
    if (name == "--device") {
        options.device = value;
    } else if (name == "--tcp") {
        options.tcp = ParseTcpAddress(value);
        return options.tcp.has_value();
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
           name == "--gpib-address" || name == "--tcp";
}

}  // namespace

std::variant<SimOptions, SimUsageError> ParseSimOptions(const std::vector<std::string>& args) {
    SimOptions options;
    bool gpibController = false;
    std::optional<int> gpibAddress;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--wire-timing") {
            options.wireTiming = WireTiming::Baud19200;
        } else if (name == "--gpib-controller") {
            gpibController = true;
        } else if (!TakesValue(name)) {
            return SimUsageError{"unknown option " + name};
        } else if (i + 1 == args.size()) {
            return SimUsageError{name + " needs a value"};
        } else if (!ApplyValued(options, gpibAddress, name, args[++i])) {
            return SimUsageError{"bad value for " + name + ": " + args[i]};
        }
    }
    if (options.tcp && options.device) {
        return SimUsageError{"--tcp and --device exclude each other"};
    }
    if (gpibAddress && !gpibController) {
        return SimUsageError{"--gpib-address needs --gpib-controller"};
    }
    if (gpibController) {
        options.gpibControllerAddress = gpibAddress.value_or(kDefaultSimGpibAddress);
    }
    return options;
}
