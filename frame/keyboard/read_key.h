#pragma once
// The one way the program reads a key: waiting or polling, with macro recording and replay, and
// the settings summary on the second graphics page.

#include "frame/state/program.h"

enum KeyWait : int { kNoWait = 0, kWait = 1 };

// Returns true when a key was delivered into `event`. Without a key `event` still carries the
// current clock tick in its stamp.
bool ReadKey(Program& p, int wait, GfxEvent& event);
