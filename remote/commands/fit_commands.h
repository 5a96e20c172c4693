#pragma once
// The fits: the models CALC:FIT takes with the names of their parameter lines (CALC:FIT:MOD?);
// CALC:FIT as F3 on the second menu page makes one; the parameters of the fit shown
// with their standard errors, the figure the screen shows for it, its chi-square, deviance and
// degrees of freedom, and its reduced chi-square; and the weighting of the
// next fits (CALC:FIT:WEIG) as the model list's W key sets it, what each weighting is good for,
// and the notes of the box after a fit.

#include "remote/commands/request.h"

Handled FitModels(Request& r);
Handled Fit(Request& r);
Handled FitParameters(Request& r);
Handled FitErrors(Request& r);
Handled FitChiSquare(Request& r);
Handled FitStatistics(Request& r);
Handled FitReducedChiSquare(Request& r);
Handled SetWeighting(Request& r);
Handled Weighting(Request& r);
Handled WeightingAdvice(Request& r);
Handled FitNotes(Request& r);
