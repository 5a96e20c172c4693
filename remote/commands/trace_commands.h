#pragma once
// The acquisition's points and their analysis: TRAC:POIN?, TRAC:DATA?, FORM, CALC:SMO,
// CALC:STAT?, CALC:FIT with its parameters and chi-square, and HCOP:DATA?.

#include "remote/commands/remote_commands.h"

Handled TracePoints(Request& r);
Handled TraceData(Request& r);
Handled SetDataForm(Request& r);
Handled DataForm(Request& r);
Handled Smooth(Request& r);
Handled Statistics(Request& r);
Handled Fit(Request& r);
Handled FitParameters(Request& r);
Handled FitChiSquare(Request& r);
Handled Picture(Request& r);
