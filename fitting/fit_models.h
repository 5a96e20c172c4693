#pragma once
// The curves a fit can follow, as functions of the point number i over a trace's x values:
//
//   Linear             P2 * d + P1                    d = x(i) - x0
//   Gaussian           P1 * exp(-t^2 / P2) + P4       t = i - P3 (in points, not in x)
//   Exponential        P1 * exp(-P2 * d) + P3         d = x(i) - x0
//   Lorentzian         P1 / (1 + u^2) + P4            u = (x(i) - P3) / P2
//   DoubleExponential  P1 exp(-P2 d) + P3 exp(-P4 d) + P5
//
// with x0 the x value of the stretch's first point; and where each fit starts from.

#include <optional>

#include "fitting/least_squares.h"
#include "fitting/records/fit_state.h"

int TermsOf(FitModel model);

// One model over the x values of a trace (x[i] for point i), measured from x0. The values and
// slopes of a run of points come out in the order the engine asks for them (f[j] and g[k][j] for
// point first + j); the exponential is SingleExp, the same for one point as for many.
struct ModelCurve {
    FitModel model;
    const float* x;
    float x0;

    int Terms() const { return TermsOf(model); }
    float Value(const FitParams& a, int i) const;
    void Values(const FitParams& a, int first, int count, float* f) const;
    void ValuesAndSlopes(const FitParams& a, int first, int count, float* f, FitSlopes& g) const;
};

enum class FitRefusal {
    TooFewPoints,  // fewer points than parameters: the curvature can have no inverse
    NoXWidth,      // a model in x over a stretch whose ends share one x value
};

// The parameters a fit over first .. last starts from; `previous` holds those of the last fit,
// which a straight line starts from. A Lorentzian starts from the highest point, two decays
// from a single decay fitted first. A stretch that cannot take the model is refused instead.
struct FitStart {
    std::optional<FitRefusal> refusal;
    FitParams params{};
};
FitStart StartingParameters(FitModel model, const float* x, const float* y, int first, int last,
                            const FitParams& previous);
