#pragma once
// What an end of the run does to the program's own files, before its lines are written.

#include "frame/state/program.h"

// The user's own ends (a confirmed quit, the window closed) remove the recovery copy: nothing
// was interrupted, and the next start must not offer it as if it had been. A stop request ends
// as a quit does, but a scan that was running (or paused) when it came was interrupted: its copy
// stays. Every other end leaves the copy, for the next start to offer what a lost link or a bad
// start cut short; a crash, a kill or a power cut never get here.
void SettleEndOfRun(Program& p, EndReason reason);
