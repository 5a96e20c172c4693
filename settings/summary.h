#pragma once
// The full-screen settings summary.

#include "frame/state/program.h"

// Draws the summary, waits for a key and restores the drawing state; the caller redraws or
// switches back whatever screen it wants.
void ShowSettingsSummary(Program& p);
// The summary, then the plot screen drawn again.
void ShowSummary(Program& p);
