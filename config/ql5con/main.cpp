// Program entry of ql5con, the configuration program: it asks how QL785 reaches the counter and
// writes QL785.CFG into the current directory.

#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "base/stop_request.h"
#include "base/version.h"
#include "config/config_file.h"
#include "config/ql5con/dialogue.h"
#include "config/ql5con/find_port.h"
#include "config/ql5con/probe_offer.h"
#include "config/ql5con/ql5con_options.h"
#include "config/serial_port_devices.h"
#include "host/headless_host.h"
#include "host/host_options.h"
#include "host/run_end.h"
#ifdef QL785_HAVE_WINDOW
#include "host/message_window.h"
#include "host/window_host.h"
#endif

namespace {

using ql5con::End;
using ql5con::EndKind;

std::unique_ptr<Host> MakeHost(const ql5con::Options& o, HeadlessHost*& headless) {
    if (o.host == HostMode::Headless) {
        auto host = MakeHeadlessHost(o);
        headless = host.get();
        return host;
    }
#ifdef QL785_HAVE_WINDOW
    return MakeWindowHost(SpecOf(o.display));
#else
    ql5con::EndProgram(EndKind::Failed, {"This build of ql5con has no window; use --headless"});
#endif
}

// The end's lines, then, headless, the final screenshot and the event log; a picture or a log
// that cannot be written makes the end a failure, with its line after the dialogue's. A window
// program without a terminal (started from the desktop's menu) shows a failure's lines in a
// window before it ends.
int Finish(const End& end, HeadlessHost* headless, HostMode mode) {
    const int status = FinishRun(headless, ql5con::ExitStatus(end.kind), end.lines,
                                 ql5con::ExitStatus(EndKind::Failed));
#ifdef QL785_HAVE_WINDOW
    if (mode == HostMode::Window &&
        (end.kind == EndKind::WriteFailed || end.kind == EndKind::Failed)) {
        ShowEndWithoutTerminal("QL5CON", end.lines);
    }
#else
    (void)mode;
#endif
    return status;
}

// The question of --find-port in a window where one can be shown, else on the terminal: the
// text, then the choices by number (the first for an empty line).
std::optional<size_t> Ask(const std::string& title, const std::string& text,
                          const std::vector<std::string>& choices) {
#ifdef QL785_HAVE_WINDOW
    if (auto chosen = AskInWindow(title, text, choices)) {
        return chosen;
    }
#endif
    std::cout << text << '\n';
    if (choices.size() < 2) {
        return 0;
    }
    for (size_t i = 0; i < choices.size(); ++i) {
        std::cout << "  " << i + 1 << ": " << choices[i] << '\n';
    }
    std::cout << "? " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        return std::nullopt;
    }
    if (answer.empty()) {
        return 0;
    }
    for (size_t i = 0; i < choices.size(); ++i) {
        if (answer == std::to_string(i + 1)) {
            return i;
        }
    }
    return std::nullopt;
}

int FindPort(const ql5con::Options& options) {
    const std::optional<std::string> path = SerialPortDevicesPath();
    if (!path) {
        std::cout << "ql5con: neither XDG_CONFIG_HOME nor HOME names a directory for "
                     "ql785/serial-ports\n";
        return ql5con::kPortNotKept;
    }
    return ql5con::FindPort(*options.findPort, options.findPortDevices, *path, Ask, std::cout);
}

int Run(const ql5con::Options& options, const StopRequest& stop) {
    HeadlessHost* headless = nullptr;
    std::unique_ptr<Host> host;
    try {
        host = MakeHost(options, headless);
    } catch (const End& end) {
        return Finish(end, nullptr, options.host);
    } catch (const HostEnd& end) {
        return Finish(End{EndKind::Failed, end.lines}, nullptr, options.host);
    }
    host->WatchStopRequest(stop);
    Gfx gfx(options.display, *host);
    return Finish(ql5con::RunDialogue(gfx, std::string(kConfigFileName)), headless, options.host);
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe on the event log or the output is a failed write, not a signal that kills.
    std::signal(SIGPIPE, SIG_IGN);
    if (AsksForVersion(argc, argv)) {
        return AnswerVersion("ql5con", ql5con::ExitStatus(EndKind::Failed));
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = ql5con::ParseOptions(args);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::cerr << "ql5con: " << *error << '\n' << ql5con::UsageText();
        return ql5con::ExitStatus(EndKind::Failed);
    }
    const auto& options = std::get<ql5con::Options>(parsed);
    if (options.help) {
        std::cout << ql5con::UsageText();
        return 0;
    }
    if (options.findPort) {
        return FindPort(options);
    }
    if (options.probe) {
        return ql5con::ProbeAndOffer(*options.probe, std::string(kConfigFileName), std::cin,
                                     std::cout);
    }
    // SIGTERM, SIGINT and SIGHUP abort the dialogue as closing the window does, with the event
    // log and the screenshot written, instead of killing it with its files half written.
    StopRequest stop;
    stop.Route();
    return Run(options, stop);
}
