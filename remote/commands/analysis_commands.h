#pragma once
// Changes to the acquisition's values as cursor mode and Calc make them: TRAC:POIN:VAL (a
// point's value overwritten), CALC:XCAL and CALC:XCAL? (the x calibration by two points) and
// CALC:ARIT (trace arithmetic).

#include "remote/commands/request.h"

Handled SetPointValue(Request& r);
Handled SetCalibration(Request& r);
Handled Calibration(Request& r);
Handled Arithmetic(Request& r);
