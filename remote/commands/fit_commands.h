#pragma once
// The fits: CALC:FIT as F3 on the second menu page makes one, the parameters and the
// chi-square of the fit shown, and the weighting of the next fit (CALC:FIT:WEIG) as the model
// list's W key sets it.

#include "remote/commands/remote_commands.h"

Handled Fit(Request& r);
Handled FitParameters(Request& r);
Handled FitChiSquare(Request& r);
Handled SetWeighting(Request& r);
Handled Weighting(Request& r);
