#pragma once
// Trace arithmetic: point-by-point operations on the trace of one vertical axis, in place.

#include "frame/state/program.h"

// The operations in the order the Calc menu lists them.
enum class CalcOperation : int {
    Add,         // t := v + t
    Subtract,    // t := t - v
    Multiply,    // t := v * t
    Divide,      // t := t / v
    Log,         // decimal logarithm
    PowerOfTen,  // ten to the power t
    SquareRoot,
    Derivative,  // slope per point, through the smoothing filter
    AutoScale,   // the target axis' range from its data
};

// A target point t after one of the point operations (Add .. SquareRoot), with the operand v
// for the first four, in single precision; the logarithm and the power are formed in double and
// rounded. A point the operation cannot take keeps its value: a division by 0, the logarithm of
// a value not above 0, ten to a power of 20 or more, the root of a value below 0, and any result
// that is not finite.
float OperateOnPoint(CalcOperation operation, float t, float v);

// Whether the operation takes an operand: the four arithmetic ones.
bool TakesOperand(CalcOperation operation);

// What the four arithmetic operations take: a constant, or the trace of axis 1 or 2 read at the
// same point.
struct CalcOperand {
    int axis = 0;  // 0: the constant
    float constant = 0.0f;
};

// What the Calc command does once the axis (1 or 2), the operation and (for the first four) the
// operand are chosen: the operation on the axis' complete points. The caller redraws the
// traces; an operand axis that shows no channel the caller has refused.
void OperateOnAxis(Program& p, int axis, CalcOperation operation, const CalcOperand& operand);

// The Calc command: an axis, then operations from a list until Esc, each applied to the complete
// points of the axis' trace and followed by a redraw of the traces.
void CalcCommand(Program& p);
