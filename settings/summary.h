#pragma once
// The full-screen settings summary.

#include "frame/program.h"

// Draws the summary, waits for a key and restores the drawing state; the caller redraws or
// switches back whatever screen it wants.
void ShowSettingsSummary(Program& p);
