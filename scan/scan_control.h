#pragma once
// Starting, pausing, resuming and resetting scans, and collecting their points.

#include "frame/state/program.h"

// F1 on menu page 1: start, pause or resume.
void ScanKey(Program& p);
// After a confirmed reset: erase the plot, clear the scan state and the counter's data.
void ResetScan(Program& p);

enum class ScanService { Idle, Busy };
// One main-loop pass of collection: at most one finished point.
ScanService ServiceScan(Program& p);
