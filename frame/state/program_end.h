#pragma once
// Every way the program can end. Ends are raised as a ProgramEnd exception from the few places
// that decide them (start-up, a lost link, the quit prompt, an end reported by the host) and
// caught by the program entry, which writes the message lines and returns the exit status.
//
// A stop request (SIGTERM, SIGINT, SIGHUP; base/stop_request.h) ends the run as a confirmed quit
// does, with the quit's line and status 0: the hosts report it as HostEndKind::Stopped, and a
// loop of the program's own that sees the request made ends it with EndProgramOnStopRequest.

#include <string>
#include <vector>

#include "gfx/host.h"

enum class EndReason {
    Quit,             // F7 then F1
    Stopped,          // a stop request: SIGTERM, SIGINT or SIGHUP
    ClientExit,       // a client of the command server sent SYST:EXIT
    WindowClosed,     // the user closed the window
    ConfigMissing,    // no configuration file
    ConfigMalformed,  // the configuration file does not have its layout
    LinkLost,         // the counter stopped answering
    CounterNotFound,  // the GPIB driver does not know the counter's name
    LinkUnavailable,  // the link could not be opened (no such port, no GPIB library)
    ScriptEnded,      // the headless key script ran out
    Usage,            // bad command-line arguments
};

// The line of a confirmed quit, and of a stop request.
constexpr char kEndOfProgramLine[] = "End of QL785 program";

// 0 for the user's own ends; a distinct status for each failure.
int ExitStatus(EndReason reason);

struct ProgramEnd {
    EndReason reason;
    std::vector<std::string> lines;  // written to the text screen, one per line
};

[[noreturn]] void EndProgram(EndReason reason, std::vector<std::string> lines);

// The end a host reports (the window closed, the key script ran out or failed), as the
// program's own.
[[noreturn]] void EndProgramOnHostEnd(const HostEnd& end);

// The end of a stop request, as a confirmed quit.
[[noreturn]] void EndProgramOnStopRequest();
