#pragma once
// Axis ranges from the data, and redrawing an axis after its range changed.

#include "frame/state/program.h"

// Sets the axis' range from the complete points' values; draws nothing.
void AutoScale(Program& p, int axis);
// Autoscales and redraws an axis that shows a channel, erases the labels of one that does not,
// and redraws the traces.
void RescaleAxis(Program& p, int axis);
// Redraws an axis and the traces after its range was set.
void ApplyRange(Program& p, int axis);
