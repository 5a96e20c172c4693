#pragma once
// The damped least-squares engine behind the curve fits. One step forms the gradient and the
// curvature of the squared residuals over a stretch of points, damps the curvature by the factor
// lambda, solves for trial parameters and keeps them only when they fit no worse, raising lambda
// tenfold and trying again otherwise. Everything is single precision except the sum of squares.
//
// The engine fits any curve that gives its values and its slopes (the derivatives by each
// parameter) at runs of consecutive point numbers, at most kFitRun at a time, so that a curve
// can work on a run of points at once:
//
//   struct Line {
//       int Terms() const { return 2; }
//       // f[j] = f(first + j) for j < count
//       void Values(const FitParams& a, int first, int count, float* f) const;
//       // and g[k][j] = df/dP(k+1) at first + j
//       void ValuesAndSlopes(const FitParams& a, int first, int count, float* f,
//                            FitSlopes& g) const;
//   };
//
// The sums themselves run point by point in ascending order, as the method is written.
//
// A stretch may weight its points: by the Poisson variance of each count, or by the Poisson
// likelihood, for which the step is the same with the weights 1 / f(i) of the current curve and
// the measure of the fit is the deviance 2 sum(f - y + y ln(y / f)) in place of the squares.

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <functional>

#include "fitting/records/fit_state.h"

constexpr int kMaxFitTerms = kFitParameterSlots;
using FitParams = std::array<float, kMaxFitTerms>;
using FitMatrix = std::array<std::array<float, kMaxFitTerms>, kMaxFitTerms>;

// Lambda stays within these: divided by ten on every accepted step it would otherwise reach 0
// after some 42 steps, and from then on every rejected trial would be tried again for ever.
constexpr float kSmallestLambda = 1e-20f;
constexpr float kLargestLambda = 1e20f;
constexpr float kStartingLambda = 0.001f;

// The iterations stop once chi-square changes by no more than this part of itself.
constexpr float kRelativeChiSquareChange = 1e-6f;
// A fit that has not settled by then ends there, and says so.
constexpr int kMaxFitIterations = 1000;

constexpr int kFitRun = 64;
using FitSlopes = std::array<std::array<float, kFitRun>, kMaxFitTerms>;

template <class C>
concept FitCurve = requires(const C& c, const FitParams& a, int i, float* f, FitSlopes& g) {
    { c.Terms() } -> std::same_as<int>;
    c.Values(a, i, i, f);
    c.ValuesAndSlopes(a, i, i, f, g);
};

// The points a fit runs over: y[i] for i = first .. last, weighted as `weighting` says (every
// point of weight 1 unless asked otherwise).
struct FitStretch {
    const float* y;
    int first;
    int last;
    FitWeighting weighting = FitWeighting::None;
    // For measured weights: each point's variance, indexed as y.
    const float* variance = nullptr;
};

enum class FitStepEnd {
    Accepted,      // the parameters, chi-square and lambda hold the accepted step
    Singular,      // a parameter no point depends on, or a damped matrix without an inverse
    NotFinite,     // the gradient or the curvature of the parameters overflowed
    NoBetterStep,  // every trial fitted worse, up to the largest lambda
};

// Replaces the first n rows and columns of m by their inverse (Gauss-Jordan elimination in
// place with full pivoting) and returns the determinant; 0, with m left partly reduced, when a
// pivot is 0.
float InvertMatrix(FitMatrix& m, int n);

namespace fit_detail {

// The part of the measure of a weighted fit that a run of points gives, in double: the weighted
// squares, or the deviance (infinite where the curve is not above 0 under a count).
double RunMeasure(FitWeighting weighting, const float* y, const float* f, int count,
                  const float* variance = nullptr);

// The weight of each point of a run: 1 / max(y, 1) for Poisson weights, 1 / f for the
// likelihood (f taken as at least 10^-6; 1 / max(y, 1) where f is not above 0).
void RunWeights(FitWeighting weighting, const float* y, const float* f, int count, float* w,
                const float* variance = nullptr);

// The measured variances of a run of the stretch from `first`, if it has them.
inline const float* RunVariance(const FitStretch& s, int first) {
    return s.variance ? s.variance + first : nullptr;
}

}  // namespace fit_detail

// S / n with n the number of parameters, S being the sum over the stretch of (y(i) - f(i))^2
// (each residual in single precision, their squares summed in double); for a weighted stretch
// S is the weighted sum or the deviance.
template <FitCurve C>
float FitChiSquare(const C& curve, const FitStretch& s, const FitParams& a) {
    double sum = 0.0;
    std::array<float, kFitRun> f;
    for (int first = s.first; first <= s.last; first += kFitRun) {
        const int count = std::min(kFitRun, s.last - first + 1);
        curve.Values(a, first, count, f.data());
        if (s.weighting != FitWeighting::None) {
            sum += fit_detail::RunMeasure(s.weighting, s.y + first, f.data(), count,
                                          fit_detail::RunVariance(s, first));
            continue;
        }
        for (int j = 0; j < count; ++j) {
            const float r = s.y[first + j] - f[j];
            sum += static_cast<double>(r) * static_cast<double>(r);
        }
    }
    return static_cast<float>(sum / static_cast<double>(curve.Terms()));
}

namespace fit_detail {

struct Sums {
    FitParams beta{};
    FitMatrix alpha{};
};

// Adds the residuals y[j] - f[j] of a run of `count` points and their slopes to the sums of n
// parameters, point by point, each point weighted by w[j] (by 1 when w is null).
void AddRun(Sums& sums, int n, const float* y, const float* f, const FitSlopes& g, int count,
            const float* w);

template <FitCurve C>
Sums GradientAndCurvature(const C& curve, const FitStretch& s, const FitParams& a) {
    const int n = curve.Terms();
    Sums sums;
    std::array<float, kFitRun> f;
    std::array<float, kFitRun> w;
    const bool weighted = s.weighting != FitWeighting::None;
    FitSlopes g;
    for (int first = s.first; first <= s.last; first += kFitRun) {
        const int count = std::min(kFitRun, s.last - first + 1);
        curve.ValuesAndSlopes(a, first, count, f.data(), g);
        if (weighted) {
            RunWeights(s.weighting, s.y + first, f.data(), count, w.data(), RunVariance(s, first));
        }
        AddRun(sums, n, s.y + first, f.data(), g, count, weighted ? w.data() : nullptr);
    }
    for (int k = 0; k < n; ++k) {
        for (int l = 0; l < k; ++l) {
            sums.alpha[l][k] = sums.alpha[k][l];
        }
    }
    return sums;
}

bool AllFinite(const Sums& sums, int n);

// The curvature scaled to a unit diagonal and damped by lambda, then inverted; false when it has
// no inverse. root(k) is the square root of alpha(k, k): scaling by root(k) x root(l) rather
// than by the root of alpha(k, k) x alpha(l, l) keeps a large diagonal term from overflowing.
bool DampedInverse(const FitMatrix& alpha, const FitParams& root, int n, float lambda,
                   FitMatrix& m);

FitParams TrialParameters(const FitParams& a, const Sums& sums, const FitParams& root,
                          const FitMatrix& m, int n);

}  // namespace fit_detail

// One accepted step. A negative chi2 on entry asks for the chi-square of the parameters first;
// on acceptance a, chi2 and lambda hold the new parameters, their chi-square and the reduced
// damping. Any other end leaves a and chi2 as they were. A trial whose chi-square is not finite
// counts as worse.
template <FitCurve C>
FitStepEnd FitStep(const C& curve, const FitStretch& s, FitParams& a, float& chi2, float& lambda) {
    using namespace fit_detail;
    const int n = curve.Terms();
    const Sums sums = GradientAndCurvature(curve, s, a);
    // A start whose chi-square overflows is no reason to stop: any trial with a finite one is
    // better. Only a gradient or a curvature that overflowed leaves no step to take.
    const float start = chi2 < 0.0f ? FitChiSquare(curve, s, a) : chi2;
    if (!AllFinite(sums, n)) {
        return FitStepEnd::NotFinite;
    }
    FitParams root{};
    for (int k = 0; k < n; ++k) {
        if (sums.alpha[k][k] == 0.0f) {
            return FitStepEnd::Singular;
        }
        root[k] = std::sqrt(sums.alpha[k][k]);
    }
    for (;;) {
        FitMatrix m;
        if (!DampedInverse(sums.alpha, root, n, lambda, m)) {
            return FitStepEnd::Singular;
        }
        const FitParams b = TrialParameters(a, sums, root, m, n);
        const float trial = FitChiSquare(curve, s, b);
        if (std::isfinite(trial) && !(trial > start)) {
            a = b;
            chi2 = trial;
            lambda = std::max(lambda / 10.0f, kSmallestLambda);
            return FitStepEnd::Accepted;
        }
        lambda = 10.0f * lambda;
        if (lambda > kLargestLambda) {
            chi2 = start;
            return FitStepEnd::NoBetterStep;
        }
    }
}

struct FitRun {
    int acceptedSteps = 0;
    FitStepEnd end = FitStepEnd::Accepted;  // Accepted unless a step ended it
    FitEnding ending = FitEnding::Settled;
    float chiSquare = 0.0f;  // of the last accepted parameters
};

// Steps from the parameters in a until chi-square is 0 or changes by no more than a millionth
// of itself, `stopAsked` (called with the new chi-square after every step) says so, the
// iterations run out (maxIterations accepted steps), or a step fails. a holds the last accepted
// parameters.
template <FitCurve C>
FitRun IterateFit(const C& curve, const FitStretch& s, FitParams& a,
                  const std::function<bool(float)>& stopAsked,
                  int maxIterations = kMaxFitIterations) {
    FitRun run;
    float lambda = kStartingLambda;
    float chi2 = -100.0f;  // the first step computes the starting chi-square
    float previous = 0.0f;
    while (run.acceptedSteps < maxIterations) {
        run.end = FitStep(curve, s, a, chi2, lambda);
        if (run.end != FitStepEnd::Accepted) {
            run.ending = FitEnding::StepEnded;
            return run;
        }
        ++run.acceptedSteps;
        run.chiSquare = chi2;
        const float change = chi2 - previous;
        previous = chi2;
        // Asked after every step: the caller shows each step's chi-square.
        const bool asked = stopAsked(chi2);
        if (chi2 == 0.0f || std::fabs(change / chi2) <= kRelativeChiSquareChange) {
            run.ending = FitEnding::Settled;
            return run;
        }
        if (asked) {
            run.ending = FitEnding::Stopped;
            return run;
        }
    }
    run.ending = FitEnding::IterationCap;
    return run;
}
