#pragma once
// Savitzky-Golay smoothing of a trace, in place, and the smoothing command.

#include <span>

#include "frame/state/program.h"

constexpr int kLargestWindow = 25;

// Filters `points` (points 1 .. N of a trace, N = points.size()) in place with a window of
// coefficients applied from its first point to its last, the first and the last point repeated
// beyond the ends. Each sum is single precision, from 0, in window order. Beside the trace only
// a delay line of half a window is kept: a point is overwritten once every sum that reads it has
// been formed. No points: nothing happens. A window that is not odd, or not of 3 to 25 points,
// is a fault of the program (std::invalid_argument).
void SmoothTrace(std::span<const float> coefficients, std::span<float> points);

// The points of an axis' trace that smoothing and trace arithmetic work on: the complete ones.
std::span<float> CompleteTrace(Program& p, int axis);

// The windows of 5, 11, 17 and 25 points, in the order the smoothing command offers them.
constexpr int kSmoothingChoices = 4;
std::span<const float> SmoothingCoefficients(int choice);

// Picks an axis and a window, starting at the window picked last, smooths the axis' trace with
// it and redraws the traces. Esc in either step changes nothing.
void SmoothCommand(Program& p);
// The command's action once axis (1 left, 2 right) and window (0 to 3, as offered) are chosen;
// the window becomes the one the command offers first.
void SmoothAxis(Program& p, int axis, int choice);
