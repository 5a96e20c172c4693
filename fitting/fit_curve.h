#pragma once
// The fitted curve over the traces.

#include "frame/program.h"

// Draws the active fit's curve over the plot; does nothing while no fit is active. Every redraw
// of the traces ends with it, so the curve survives rescaling and redrawing.
void RedrawFitCurve(Program& p);
