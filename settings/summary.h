#pragma once
// The full-screen settings summary: every setting of the counter and the progress of the scan,
// kept current while it waits for a key by asking the counter about front-panel changes.

#include "frame/keyboard/read_key.h"
#include "frame/state/program.h"

// Draws the summary, waits for a key and restores the drawing state; the caller redraws or
// switches back whatever screen it wants. The key that closes it is recorded into a macro as any
// key is, unless `closingKey` says otherwise.
void ShowSettingsSummary(Program& p, Recording closingKey = Recording::Record);
// The summary, then the plot screen drawn again.
void ShowSummary(Program& p);
