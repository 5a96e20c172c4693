#pragma once
// How a program's run ends on its host, the same for QL785 and the configuration program.

#include <string>
#include <vector>

#include "host/headless_host.h"

// The end's lines on the standard output, then, headless, the final screenshot and the event
// log. A picture or a log that cannot be written turns the end into `failedStatus`, its message
// following the end's own lines. Returns the exit status.
int FinishRun(HeadlessHost* headless, int status, const std::vector<std::string>& lines,
              int failedStatus);
