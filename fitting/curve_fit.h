#pragma once
// Curve fitting: a straight line, a Gaussian or a Lorentzian peak on a constant, or one or two
// exponential decays on a constant, fitted to a stretch of the left or right trace by least
// squares (weighted or not) or by the Poisson likelihood; shown with its formula, parameters and
// their errors, and kept on the plot until it is switched off or replaced.

#include <string>

#include "fitting/fit_report.h"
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

// F3 on the second menu page. A new fit is made on its own choices of axis, model and region and
// replaces the fit on the screen only once a step of it has been accepted: given up before (Esc,
// a region or model refused, a fit that fails at its first step) it leaves that fit as it was.
void FitCommand(Program& p);

// The fitted curve over its stretch, in the highlight colour; nothing unless a fit is active.
// The traces' redraw calls it after the dots.
void DrawFitCurve(Program& p);

// The weighting of the next fit of the axis' trace, the same for the W key of the model list
// and for a remote command: set, and null returned, unless the trace holds no counts for a
// weighted fit, whose reason is returned (the weighting is then left as it was).
const char* SetFitWeighting(Program& p, FitWeighting weighting, int axis);
