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
#include "config/ql5con/ql5con_options.h"
#include "host/headless_host.h"
#include "host/host_options.h"
#include "host/run_end.h"
#ifdef QL785_HAVE_WINDOW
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
// that cannot be written makes the end a failure, with its line after the dialogue's.
int Finish(const End& end, HeadlessHost* headless) {
    return FinishRun(headless, ql5con::ExitStatus(end.kind), end.lines,
                     ql5con::ExitStatus(EndKind::Failed));
}

int Run(const ql5con::Options& options, const StopRequest& stop) {
    HeadlessHost* headless = nullptr;
    std::unique_ptr<Host> host;
    try {
        host = MakeHost(options, headless);
    } catch (const End& end) {
        return Finish(end, nullptr);
    } catch (const HostEnd& end) {
        return Finish(End{EndKind::Failed, end.lines}, nullptr);
    }
    host->WatchStopRequest(stop);
    Gfx gfx(options.display, *host);
    return Finish(ql5con::RunDialogue(gfx, std::string(kConfigFileName)), headless);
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
    // SIGTERM, SIGINT and SIGHUP abort the dialogue as closing the window does, with the event
    // log and the screenshot written, instead of killing it with its files half written.
    StopRequest stop;
    stop.Route();
    return Run(options, stop);
}
