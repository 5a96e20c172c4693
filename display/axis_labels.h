#pragma once
// What an axis shows along its edge, computed without drawing: the tick step, the ticks, the
// labels with their shared power of ten and, for ranges far from zero, the origin taken off them.
// DrawAxis draws exactly this.

#include <string>
#include <vector>

#include "gfx/gfx_types.h"

// Where each axis draws, in layout coordinates.
struct AxisConstants {
    int tickLine;       // x of the left and right axes' ticks, y of the x axis' ticks
    int valueOrigin;    // pixel of the lower end of the range
    int valueLength;    // pixels from the lower to the upper end, signed
    int labelXBase;     // left and right axes only; x labels are centred on their tick
    int labelPitch;     // pixels from one character of a label to the next
    GfxPoint powerAt;   // the "x10" annotation
    GfxPoint originAt;  // the "Origin =" text
};
const AxisConstants& AxisConstantsOf(int axis);

constexpr int kTickLength = 5;

// Decimal exponent of a number: 0 for 0, else the decade of |x| (so 9.99 is 0, 0.5 is -1).
int Exponent(float x);
// The tick step for a positive span: a power of ten, or a half, fifth or tenth of one, giving at
// least six steps across the span.
float TickStep(float span);
// x rounded to n decimals (to a multiple of 10^-n for negative n), halves away from zero.
float NearestWithDecimals(double x, int n);
// Where `value` lies in the range from lower to lower + span, limited to 0..1.
float RangeFraction(float value, float lower, float span);
// The pixel of `value` along the axis, limited to the ends of the range.
int AxisPixel(int axis, float value, float lower, float span);
// The raised exponent drawn beside "x10": two characters, or three for exponents of -10 and
// below.
std::string PowerOfTenText(int power);

// "Origin =" and the offset taken off the labels, or as many blanks, which cover an earlier one.
std::string OriginText(float origin);

// The text of a label showing `shown` with `decimals` decimals, as wide as its digits, sign and
// point need; empty when the value does not fit (its field would start with "*").
std::string LabelText(float shown, int decimals);

struct AxisLabel {
    float value = 0;  // the label's value on the (origin-shifted) axis
    float shown = 0;  // the value written, divided by the power of ten
    int pixel = 0;
    std::string text;  // exactly the characters drawn
    int x = 0;         // where the text starts, on its baseline
    int y = 0;
    int pitch = 0;       // pixels from one character to the next
    bool drawn = false;  // false when the text did not fit or would stand left of the axis
};

struct AxisLabels {
    float step = 0;
    int decimals = 0;
    std::vector<int> ticks;  // pixels along the axis
    std::vector<AxisLabel> labels;
    int power = 0;          // labels are shown divided by 10^power
    std::string powerText;  // empty when power is 0
    GfxPoint powerTextAt;
    float origin = 0;        // offset taken off every label
    std::string originText;  // "Origin =" and the offset, or blanks over an earlier one
};

AxisLabels ComputeAxisLabels(int axis, float lower, float span);
