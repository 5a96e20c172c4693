#pragma once
// The Scale menu: typing an axis range, zooming in and out around a movable cursor line, and
// autoscaling an axis.

#include <cstdint>
#include <optional>

#include "frame/state/program.h"

void ScaleMenu(Program& p);

// Asks for the lower and the upper end of the axis' range; Esc in either leaves it unchanged.
void EnterRange(Program& p, int axis);

// Whether min and max make a range: max above min, the span a finite real.
bool RangeFits(float min, float max);
// What a range typed in EnterRange does: the axis shows min .. max, redrawn. The caller has
// made sure the range fits.
void SetRange(Program& p, int axis, float min, float max);

// Moves the zoom cursor along the axis and halves (F1) or doubles (F2) the range around it.
void Zoom(Program& p, int axis);

// The cursor's step grows while keys come in quick succession, as when an arrow key is held.
constexpr int kFirstCursorStep = 2;
constexpr int kCursorStepGrowth = 5;
constexpr int kLargestCursorStep = 40;
constexpr int kQuickKeyTicks = 7;

// The step for a key that arrived `tickGap` clock ticks after the previous one.
int NextCursorStep(int previousStep, int tickGap);

// Keeps the step and the stamp of the previous key across the keys of one zoom.
struct CursorPace {
    int step = kFirstCursorStep;
    std::optional<uint16_t> lastStamp;  // none before the first key

    // The step for the key with this stamp; the first key moves by the smallest step.
    int Next(uint16_t stamp);
};

enum class ZoomDirection { In, Out };

struct AxisRange {
    float min = 0;
    float span = 0;
};

// The range halved or doubled about the point at `fraction` (0 lower end, 1 upper end) of it;
// the range unchanged where the new one would not fit in reals or would need ticks finer than
// the reals at its ends can differ by.
AxisRange ZoomedRange(AxisRange range, float fraction, ZoomDirection direction);

// What a zoom key does: the axis' range halved or doubled about the point at `fraction` of it
// (see ZoomedRange), redrawn.
void ZoomAxis(Program& p, int axis, float fraction, ZoomDirection direction);

// The number of device pixels the zoom cursor can travel along the axis: the plot interior's
// width for the x axis, its height for the vertical axes.
int ZoomExtent(const Program& p, int axis);

// Draws the dotted zoom cursor at `position` pixels from the interior's left (x axis) or top
// (vertical axes) edge in exclusive-or, so a second drawing removes it.
void DrawZoomCursor(Program& p, int axis, int position);
