#pragma once
// The plot: the frame, each axis' ticks and labels, the dots of the traces, and the live update
// of one point while a scan runs.

#include "frame/state/program.h"

// Where a point's dot on a vertical axis lies, in device pixels; values outside the ranges land
// on the edge of the plot interior.
GfxPoint DotPosition(const Program& p, int point, int axis);
// The same for any x and y value against the x axis and a vertical axis.
GfxPoint PlotPosition(const Program& p, float x, float y, int axis);

// Erases the axis' annotation region and, unless it shows no channel, draws its ticks and labels.
// The x axis' region runs under the other axes' origin texts, which it draws again.
void DrawAxis(Program& p, int axis);
// The power-of-ten note of an axis that shows a channel, drawn again over whatever covers it.
void DrawPowerOfTen(Program& p, int axis);

// Erases the plot interior and draws one dot per complete point for each vertical axis that shows
// a channel, then what stands over the traces (the fitted curve, if there is one).
void RedrawTraces(Program& p);

// A point's live update comes in two halves around the counts of the point being added and its
// values stored. The first switches to device pixels and, from the second pass of a multi-scan
// run on, erases the dots the earlier passes left at the point; the second draws the new dots
// and returns to layout coordinates.
void BeginLivePoint(Program& p, int point);
void FinishLivePoint(Program& p, int point);

// Autoscales and redraws an axis that shows a channel, erases the labels of one that does not,
// and redraws the traces.
void RescaleAxis(Program& p, int axis);
// Redraws an axis and the traces after its range was set.
void ApplyRange(Program& p, int axis);

// Frames the plot and draws all three axes and the traces.
void RedrawPlot(Program& p);
