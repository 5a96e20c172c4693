#pragma once
// The Setup submenu of the first menu page: the counter's setup screens, the display setup,
// settings files and the settings summary.

#include "frame/state/program.h"

// Until Esc: one key picks an entry, and the submenu is drawn again after it.
void SetupMenu(Program& p);
