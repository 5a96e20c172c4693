#pragma once
// How the configuration program ends. Every end is raised as an End from the place that decides
// it and caught where the dialogue runs, which leaves graphics before the lines are written.

#include <string>
#include <vector>

#include "gfx/host.h"

namespace ql5con {

constexpr char kEnded[] = "End of QL5CON";
constexpr char kAborted[] = "Program Aborted";

enum class EndKind {
    Written,      // QL785.CFG was written
    Left,         // the user left without writing: Esc, or the window closed
    WriteFailed,  // QL785.CFG could not be written; the old file is as it was
    ScriptEnded,  // the headless key script ran out
    Failed,       // a bad command line, or graphics or a host that cannot run
};

struct End {
    EndKind kind;
    std::vector<std::string> lines;  // for the text screen, one per line
};

// 0 once the file is written; a distinct status for each other end.
int ExitStatus(EndKind kind);

[[noreturn]] void EndProgram(EndKind kind, std::vector<std::string> lines);

// The end a host reports: a closed window, a stop request (SIGTERM, SIGINT, SIGHUP) or an ended
// key script aborts the dialogue.
End EndOfHost(const HostEnd& end);

}  // namespace ql5con
