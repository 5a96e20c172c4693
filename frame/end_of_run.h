#pragma once
// What an end of the run does to the program's own files, before its lines are written.

#include "frame/state/program.h"

// Whether the end kept a recovery copy of the acquisition it cut short.
enum class RecoveryAtEnd { None, Kept };

// The user's own ends (a confirmed quit, the window closed) remove the recovery copy: nothing
// was interrupted, and the next start must not offer it as if it had been. A stop request and a
// client's SYST:EXIT end as a quit does, but an acquisition that was running (or paused) when
// they came was interrupted: its copy is written with every completed point, as it is when the
// link is lost, and stays. Every other end leaves the copy, for the next start to offer what a
// bad start cut short; a crash, a kill or a power cut never get here.
RecoveryAtEnd SettleEndOfRun(Program& p, EndReason reason);
