#pragma once
// Axis ranges from the data. Drawing an axis in its new range is the plot's (display/plot.h).

#include "frame/state/program.h"

// Sets the axis' range from the complete points' values; draws nothing.
void AutoScale(Program& p, int axis);
