#pragma once
// The one way the program reads a key: waiting or polling, with macro recording and replay, the
// settings summary on the second graphics page, and PrintScreen.

#include "frame/state/program.h"

enum KeyWait : int { kNoWait = 0, kWait = 1 };

// Whether a key delivered joins a macro being recorded. The key that closes the summary shown
// on the second page by Alt+S stays out: a replay would hand it to whatever reads keys then.
enum class Recording { Record, Skip };

// Returns true when a key was delivered into `event`. Without a key `event` still carries the
// current clock tick in its stamp.
bool ReadKey(Program& p, int wait, GfxEvent& event, Recording recording = Recording::Record);
