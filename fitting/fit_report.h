#pragma once
// What a fit reports: the quantities of its model's formula with their standard errors, on the
// prompt line (the values), in the box beside it (values, errors, weighting and reduced
// chi-square) and in the event log of a run.

#include <string>
#include <vector>

#include "fitting/records/fit_state.h"

// A quantity of the formula: a parameter or its reciprocal (a decay's life from its rate), or
// the fixed origin x0, whose error is not-a-number.
struct ShownQuantity {
    const char* name;  // as the prompt line labels it, e.g. "x\xF8"
    float value;
    float error;
    bool onPromptLine;  // the origin of two decays is left off the prompt line, for its width
};
std::vector<ShownQuantity> ShownQuantities(const FitState& fit, float x0);

// The quantities of the prompt line's parameters, in its order: each value with its error.
std::vector<ShownQuantity> ParameterLine(const FitState& fit, float x0);

// A quantity's name in plain text, as the event log and clients write it: x0 for the origin.
const char* PlainQuantityName(const char* name);

// The formula texts of the models (code page 437: 0xFA a centred dot, 0xF8 a degree sign, 0xFD
// a raised 2).
const char* FormulaText(FitModel model);

// The prompt line after a fit: the model's formula and its quantities, each in 11 columns with
// four decimals.
std::string FitResultText(const FitState& fit, float x0);

// Points less parameters.
int FitDegreesOfFreedom(const FitState& fit);

// "NONE", "POIS" or "MLE".
const char* WeightingName(FitWeighting weighting);

// The rows of the box: each quantity "name = value +- error", then the weighting with its
// degrees of freedom, and the reduced chi-square (the residual variance without weights; the
// likelihood fit's deviance over its degrees of freedom too).
std::vector<std::string> FitReportRows(const FitState& fit, float x0);

// Poisson weights over points of fewer counts than this are noted as biased.
constexpr int kFewCounts = 100;

// The rows of the box of notes beside the box of the figures: what the fit's weighting means for
// its data (see FitNote), and a fit that stopped at the iteration cap; none when there is
// nothing to note.
std::vector<std::string> FitNoteRows(const FitState& fit);

// What the message box says at the end of a fit that was made: nothing but for one stopped at
// the iteration cap.
const char* FitEndingText(FitEnding ending);

// One line for the event log: the model, the weighting, each quantity with its error, the
// reduced chi-square and its degrees of freedom, and an end at the iteration cap.
std::string FitEventLine(const FitState& fit, float x0);

// The names of the models, as the model list shows them.
const char* ModelName(FitModel model);
