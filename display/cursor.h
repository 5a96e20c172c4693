#pragma once
// Cursor mode: a dotted line marks one point and the prompt line reads out its values; from
// there two calibration points give the x axis its "Cal" channel, and single values of a trace
// can be overwritten.

#include <cstdint>

#include "frame/state/program.h"

// Picks the vertical axis a command works on (1 or 2); sets the cancel flag on Esc. It belongs to
// trace processing, above the display, so the menus hand it in.
using AxisChooser = int (*)(Program&);

// The whole mode, until Esc in the cursor loop. With no complete point inside the x range it
// beeps and leaves.
void CursorMode(Program& p, AxisChooser chooseAxis);

// What F1 does with the number typed: the point and its x value become the next calibration
// point. Refused where the other calibration point lies on the same point, as both would define
// no line. A new calibration of an x axis that shows "Cal" recomputes and rescales it at once.
enum class CalibrationEntry { Taken, Rescaled, SamePoint };
CalibrationEntry EnterCalibration(Program& p, int point, float value);

// What F2 does with the number typed: the point's value on the axis' trace, the traces redrawn.
void ChangePointValue(Program& p, int axis, int point, float value);

// Draws the dotted line at the x of the point's dot, or removes it when drawn there again.
void DrawCursor(Program& p, int point);

// The point's values on the prompt line: the x axis, the left and the right axis, each that
// shows a channel, in its axis' colour.
void ShowReadout(Program& p, int point);

// Moves the cursor over firstVisible .. lastVisible with Left, Right, Home and PgUp, the line
// and (unless told otherwise, as the region picks do) the read-out following it. Enter or a
// function key ends it with the cursor drawn and is returned; Esc removes the cursor, sets the
// cancel flag and is returned.
enum class CursorReadout { Show, None };
uint8_t MoveCursor(Program& p, int& point, CursorReadout readout = CursorReadout::Show);

// The cursor moves by one point a key, and by five more for each key that follows the previous
// one within 7 clock ticks, up to `largestStep` (a fifth of the visible points).
int NextPointStep(int previousStep, int tickGap, int largestStep);
