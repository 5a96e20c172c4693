#pragma once
// The current curve fit; while active it is redrawn with the traces. All zero at start-up.

#include <array>
#include <cstdint>

enum class FitModel : int16_t {
    Linear = 0,
    Gaussian = 1,
    Exponential = 2,
    Lorentzian = 3,
    DoubleExponential = 4,  // two decays on a constant
};

// How the points of a fit count: all alike (least squares), by the Poisson variance of each
// count (sigma^2 = max(y, 1)), by the Poisson likelihood (the deviance minimised), or by the
// variance measured from the scatter of the acquisition's passes.
enum class FitWeighting : int16_t { None = 0, Poisson = 1, Likelihood = 2, Measured = 3 };

// How a fit's iterations ended: by its stop rules (chi-square settled or 0), stopped by the
// user (F1), at the iteration cap without settling, or by a step that could not be taken.
enum class FitEnding : int16_t { Settled = 0, Stopped = 1, IterationCap = 2, StepEnded = 3 };

// What the box after a fit notes beside its figures: Poisson weights over points of few counts,
// whose weights from the data bias the fit; least squares over counts, whose errors assume one
// variance for all points (Poisson counts, or a difference of counts, which weights cannot take).
enum class FitNote : int16_t {
    None = 0,
    FewCounts = 1,
    UnweightedCounts = 2,
    UnweightedDifference = 3
};

constexpr int kFitParameterSlots = 5;

struct FitState {
    bool fitActive = false;
    FitModel fitModel = FitModel::Linear;
    int16_t fitAxis = 0;   // the trace fitted: 1 left, 2 right
    int16_t fitFirst = 0;  // the fitted stretch of points, fitFirst < fitLast
    int16_t fitLast = 0;
    int16_t fitTerms = 0;  // 2, 4, 3, 4 or 5 parameters for the five models
    std::array<float, kFitParameterSlots> fitParam{};
    float fitChiSquare = 0;  // the chi-square shown for the fit
    // The entry the model list opens on: the one highlighted last, also in a fit given up
    // before it ran, which leaves the fit above as it was.
    FitModel listedModel = FitModel::Linear;
    // The weighting of the next fit (SetFitWeighting), and that of the fit above.
    FitWeighting weighting = FitWeighting::None;
    FitWeighting fitWeighting = FitWeighting::None;
    // The standard error of each parameter of the fit above, and its chi-square over its
    // degrees of freedom (points less parameters); not-a-number where there are none.
    std::array<float, kFitParameterSlots> fitError{};
    float fitReducedChiSquare = 0.0f;
    // The fit's sum(w r^2): its chi-square with weights (Pearson's for the likelihood), the sum
    // of squares without; and the likelihood fit's deviance (not-a-number for the others).
    float fitSquares = 0.0f;
    float fitDeviance = 0.0f;
    FitEnding fitEnding = FitEnding::Settled;
    // The note of the box, and for FewCounts the points under the threshold.
    FitNote fitNote = FitNote::None;
    int16_t fitFewCountPoints = 0;
};
