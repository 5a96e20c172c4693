#pragma once
// Curve fitting: a straight line, a Gaussian peak on a constant or an exponential decay on a
// constant fitted by least squares to a stretch of the left or right trace, shown with its
// formula and parameters, and kept on the plot until it is switched off or replaced.

#include <string>
#include <vector>

#include "fitting/records/fit_state.h"
#include "frame/state/program.h"

// A new fit of `model` to points lo .. hi of trace `axis` (1 left, 2 right), made without keys:
// the chi-square is shown after each step, a fit with an accepted step replaces the fit on the
// screen, its parameter line is shown and its curve drawn. What its end has to say ("" for
// nothing: a fit that met its stop rules) and whether it was made.
struct FitOutcome {
    bool made = false;
    const char* message = "";
};
FitOutcome FitStretchOf(Program& p, int axis, FitModel model, int lo, int hi);

// The values of the fit's parameter line in its order (FitResultText).
std::vector<float> FitLineValues(const FitState& fit, float x0);

// F3 on the second menu page. A new fit is made on its own choices of axis, model and region and
// replaces the fit on the screen only once a step of it has been accepted: given up before (Esc,
// a region or model refused, a fit that fails at its first step) it leaves that fit as it was.
void FitCommand(Program& p);

// The fitted curve over its stretch, in the highlight colour; nothing unless a fit is active.
// The traces' redraw calls it after the dots.
void DrawFitCurve(Program& p);

// The prompt line after a fit: the model's formula and its parameters, each in 11 columns with
// four decimals (code page 437: 0xFA a centred dot, 0xF8 a degree sign, 0xFD a raised 2).
std::string FitResultText(const FitState& fit, float x0);
