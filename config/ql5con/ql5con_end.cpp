/*
 * Maps each end of the program to its exit status, raises an end as an exception, and translates
 * the host's ends into the program's own.
 */
#include "config/ql5con/ql5con_end.h"

namespace ql5con {

int ExitStatus(EndKind kind) {
    switch (kind) {
        case EndKind::Written:
            return 0;
        case EndKind::Left:
            return 1;
        case EndKind::WriteFailed:
            return 3;
        case EndKind::ScriptEnded:
            return 7;
        case EndKind::Failed:
            return 64;
    }
    // Reached just for a value outside the enumeration, which counts as a failure.
    return 64;
}

void EndProgram(EndKind kind, std::vector<std::string> lines) {
    throw End{kind, std::move(lines)};
}

End EndOfHost(const HostEnd& end) {
    switch (end.kind) {
        case HostEndKind::WindowClosed:
        case HostEndKind::Stopped:
            return End{EndKind::Left, {kAborted}};
        case HostEndKind::ScriptEnded: {
            // The host's own lines stay first and the abort line follows them.
            std::vector<std::string> lines = end.lines;
            lines.emplace_back(kAborted);
            return End{EndKind::ScriptEnded, lines};
        }
        case HostEndKind::Failed:
            // A failed host keeps its lines without the abort line.
            break;
    }
    return End{EndKind::Failed, end.lines};
}

}  // namespace ql5con
