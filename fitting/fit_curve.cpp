#include "fitting/fit_curve.h"

// The fitting commands are not built yet, so no fit is ever active.
void RedrawFitCurve(Program&) {}
