#pragma once
// The plot's axes and labels: DISP:AXIS<n>:CHAN (the Display setup), DISP:AXIS<n>:RANG,
// DISP:AXIS<n>:ZOOM and DISP:AXIS<n>:AUTO (the Scale menu), and LAB:TEXT (label mode). Axis 1
// is the left axis, 2 the right, 3 the x axis; the suffix left out is axis 1.

#include "remote/commands/request.h"

Handled SetAxisChannel(Request& r);
Handled AxisChannelName(Request& r);
Handled SetAxisRange(Request& r);
Handled AxisRangeOf(Request& r);
Handled ZoomAxisRange(Request& r);
Handled AutoScaleAxis(Request& r);
Handled Label(Request& r);
