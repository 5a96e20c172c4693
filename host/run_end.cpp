/*
 * Prints the end's lines, then has a headless host write its screenshot before its log, so that a
 * failed screenshot's message and status still reach the log.
 */
#include "host/run_end.h"

#include <iostream>

namespace {

void WriteLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::cout << line << '\n';
    }
    std::cout.flush();
}

}  // namespace

int FinishRun(HeadlessHost* headless, int status, const std::vector<std::string>& lines,
              int failedStatus) {
    WriteLines(lines);
    if (headless == nullptr) {
        return status;
    }
    std::vector<std::string> logged = lines;
    if (FileOutcome shot = headless->WriteFinalScreenshot(); !shot.ok) {
        WriteLines({shot.message});
        logged.push_back(shot.message);
        status = failedStatus;
    }
    // The log comes last, so its own failure can only be printed and returned in the status.
    if (FileOutcome log = headless->Finish(status, logged); !log.ok) {
        WriteLines({log.message});
        status = failedStatus;
    }
    return status;
}
