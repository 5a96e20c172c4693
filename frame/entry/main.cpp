// Program entry of QL785.

#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "base/stop_request.h"
#include "base/version.h"
#include "config/serial_port_devices.h"
#include "frame/end_of_run.h"
#include "frame/entry/options.h"
#include "frame/menus.h"
#include "frame/startup.h"
#include "frame/state/program.h"
#include "frame/state/program_end.h"
#include "host/headless_host.h"
#include "host/host_options.h"
#include "host/run_end.h"
#include "link/probe/probe.h"
#include "remote/commands/remote_control.h"
#ifdef QL785_HAVE_WINDOW
#include "host/message_window.h"
#include "host/window_host.h"
#endif

namespace {

std::unique_ptr<Host> MakeHost(const ProgramOptions& o, HeadlessHost*& headless) {
    if (o.host == HostMode::Headless) {
        auto host = MakeHeadlessHost(o);
        headless = host.get();
        return host;
    }
#ifdef QL785_HAVE_WINDOW
    return MakeWindowHost(SpecOf(o.display));
#else
    EndProgram(EndReason::Usage, {"This build of QL785 has no window; use --headless"});
#endif
}

// The ends that tell of something wrong: every end with a status of its own (the user's own
// ends and a client's exit have 0) but a finished key script.
bool TellsOfAFault(EndReason reason) {
    return ExitStatus(reason) != 0 && reason != EndReason::ScriptEnded;
}

// A final screenshot or an event log that cannot be written turns any end into a failed one;
// the reason follows the end's own lines. A window program without a terminal (started from the
// desktop's menu) shows a fault's lines in a window before it ends.
int Finish(const ProgramEnd& end, HeadlessHost* headless, HostMode mode) {
    const int status =
        FinishRun(headless, ExitStatus(end.reason), end.lines, ExitStatus(EndReason::Usage));
#ifdef QL785_HAVE_WINDOW
    if (mode == HostMode::Window && TellsOfAFault(end.reason)) {
        ShowEndWithoutTerminal("QL785", end.lines);
    }
#else
    (void)mode;
#endif
    return status;
}

// The link of the command line, with the user's devices for the serial ports where
// --serial-port names none.
LinkOptions LinkOf(const ProgramOptions& options) {
    LinkOptions link = options.link;
    if (link.serialDevice) {
        return link;
    }
    const std::optional<std::string> path = SerialPortDevicesPath();
    if (!path) {
        return link;
    }
    auto read = ReadSerialPortDevices(*path);
    if (const auto* message = std::get_if<std::string>(&read)) {
        throw ProgramEnd{EndReason::ConfigMalformed, {*message}};
    }
    link.portDevices = std::get<SerialPortDevices>(read);
    return link;
}

// The command server of --listen, listening once QL785.CFG has been read, so that a client can
// connect as soon as the program can answer it. A server that cannot listen ends the run as a bad
// command line does.
std::unique_ptr<RemoteServer> OpenServer(const ProgramOptions& options) {
    auto opened = RemoteServer::Open(*options.listen, options.allowed);
    if (auto* message = std::get_if<std::string>(&opened)) {
        throw ProgramEnd{EndReason::Usage, {*message}};
    }
    auto server = std::get<std::unique_ptr<RemoteServer>>(std::move(opened));
    // Told on the error output, where the program's own output does not go: the port chosen
    // for port 0 is known only now.
    const std::string where = options.listen->host + ":" + std::to_string(server->Port());
    std::cerr << "ql785: listening on " << where << std::endl;
    if (BeyondLoopback(*options.listen)) {
        std::cerr << "ql785: warning: " << where
                  << " takes clients from other machines, and every client may run the counter"
                  << (options.allowed.empty() ? " (--allow names the ones that may connect)" : "")
                  << std::endl;
    }
    return server;
}

int Run(const ProgramOptions& options, const StopRequest& stop) {
    HeadlessHost* headless = nullptr;
    std::unique_ptr<Host> host;
    LinkOptions link;
    try {
        link = LinkOf(options);
        host = MakeHost(options, headless);
    } catch (const ProgramEnd& end) {
        return Finish(end, nullptr, options.host);
    } catch (const HostEnd& end) {
        return Finish(ProgramEnd{EndReason::Usage, end.lines}, nullptr, options.host);
    }
    host->WatchStopRequest(stop);
    Gfx gfx(options.display, *host);
    auto program = std::make_unique<Program>(gfx, *host);
    program->frame.drives = options.drives;
    program->record.recording = options.recording;
    program->frame.keyboard = !(options.host == HostMode::Headless && !options.keysPath);
    std::unique_ptr<RemoteControl> remote;
    StartUpHooks hooks;
    if (options.listen) {
        hooks.settingsRead = [&] {
            remote = std::make_unique<RemoteControl>(
                *program, OpenServer(options), LinkDescription(*program, link),
                options.readOnly ? RemoteAccess::QueriesOnly : RemoteAccess::Full);
            remote->StartingUp();
            remote->Connect();
        };
        hooks.titleShown = [&] { remote->StartedUp(); };
    }
    try {
        StartUp(*program, link, hooks);
        MainLoop(*program);
    } catch (const ProgramEnd& end) {
        // The copy is written first, so that the stream's last line can say it is there.
        const RecoveryAtEnd recovery = SettleEndOfRun(*program, end.reason);
        if (remote) {
            remote->AnnounceEnd(end.reason == EndReason::LinkLost, recovery);
        }
        // Every end writes its lines on the text screen, also those raised before the ending
        // code could leave graphics itself.
        if (gfx.displayPage >= 0) {
            GfxEndGraphics(gfx);
            GfxSetDisplayPage(gfx, kTextScreenPage);
        }
        return Finish(end, headless, options.host);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe on the output or the event log is a failed write the program reports, not a
    // signal that kills it.
    std::signal(SIGPIPE, SIG_IGN);
    if (AsksForVersion(argc, argv)) {
        return AnswerVersion("ql785", ExitStatus(EndReason::Usage));
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = ParseOptions(args);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::cerr << "ql785: " << *error << '\n' << UsageText();
        return ExitStatus(EndReason::Usage);
    }
    const auto& options = std::get<ProgramOptions>(parsed);
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    if (options.probe) {
        return ProbeAndReport(*options.probe, std::cout) && std::cout.flush() ? 0 : 1;
    }
    // SIGTERM, SIGINT and SIGHUP end the run as a confirmed quit does, at the host's next look
    // at the keyboard or wait, instead of killing it with its files half written.
    StopRequest stop;
    stop.Route();
    return Run(options, stop);
}
