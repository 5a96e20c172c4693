#pragma once
// Starting, pausing, resuming and resetting scans, and collecting their points.

#include "frame/state/program.h"

// F1 on menu page 1: start, pause or resume.
void ScanKey(Program& p);
// What F1 says when the acquisition is finished and not reset.
constexpr char kMustResetText[] = " Must Reset Before Starting Scan ";

// Whether F1 would start an acquisition: none runs or is paused, and none is finished and not
// yet reset.
bool ScanMayStart(const ScanState& s);
// F1's start once the number of scans (p.scan.scansRequested) is known.
void StartAcquisition(Program& p);
// F1 while a scan runs, and while it is paused.
void PauseScan(Program& p);
void ResumeScan(Program& p);

// A running or paused acquisition ended where it stands, its counts kept (the remote ABORt): the
// counter halted, the points so far complete, and the acquisition finished until it is reset.
void AbortAcquisition(Program& p);

// Erase the plot, clear the scan state and the counter's data.
void ResetScan(Program& p);
// The confirmed reset of F6: ResetScan, and the acquisition's recovery copy removed.
void ResetAcquisition(Program& p);

enum class ScanService { Idle, Busy };
// One main-loop pass of collection: at most one finished point.
ScanService ServiceScan(Program& p);
