/*
 * Raises each end of the run as one thrown ProgramEnd, after translating a host's end into a
 * reason of the program's own, and maps reasons to exit statuses.
 */
#include "frame/state/program_end.h"

int ExitStatus(EndReason reason) {
    switch (reason) {
        case EndReason::Quit:
        case EndReason::Stopped:
        case EndReason::ClientExit:
        case EndReason::WindowClosed:
            return 0;
        case EndReason::ConfigMissing:
            return 2;
        case EndReason::ConfigMalformed:
            return 3;
        case EndReason::LinkLost:
            return 4;
        case EndReason::CounterNotFound:
            return 5;
        case EndReason::LinkUnavailable:
            return 6;
        case EndReason::ScriptEnded:
            return 7;
        case EndReason::Usage:
            return 64;
    }
    // Reached only by a value that is no enumerator, since each listed reason returns above.
    return 1;
}

void EndProgram(EndReason reason, std::vector<std::string> lines) {
    throw ProgramEnd{reason, std::move(lines)};
}

void EndProgramOnHostEnd(const HostEnd& end) {
    switch (end.kind) {
        case HostEndKind::WindowClosed:
            // No break is needed: EndProgram throws, so control cannot run into the next case.
            EndProgram(EndReason::WindowClosed, end.lines);
        case HostEndKind::ScriptEnded:
            EndProgram(EndReason::ScriptEnded, end.lines);
        case HostEndKind::Stopped:
            EndProgramOnStopRequest();
        case HostEndKind::Failed:
            break;
    }
    // A Failed host end leaves the switch and ends here, so its status is 64.
    EndProgram(EndReason::Usage, end.lines);
}

void EndProgramOnStopRequest() {
    EndProgram(EndReason::Stopped, {kEndOfProgramLine});
}
