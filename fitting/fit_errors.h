#pragma once
// The uncertainty of a fit from the curvature at its final parameters: the covariance is the
// inverse of sum(w g g^T) over the stretch (g the slopes, w the point's weight), scaled for an
// unweighted fit by the residual variance S / (N - p), where S is the sum of squares, N the
// points and p the parameters. For Poisson weights w = 1 / max(y, 1) and for the likelihood
// w = 1 / f: their variances are known, so the covariance stands as it is. The chi-square is
// sum(w r^2), with r = y - f (Pearson's for the likelihood, the plain sum of squares for an
// unweighted fit), the reduced chi-square that over N - p; the likelihood fit also gives its
// deviance.
// The sums and the inverse are in double: the curvature of two decays of similar life is near
// singular, and single precision would leave its inverse with few correct digits.

#include <array>
#include <cmath>
#include <limits>

#include "fitting/least_squares.h"

struct FitUncertainty {
    FitParams errors{};             // not-a-number where the curvature has no inverse
    float chiSquare = 0.0f;         // sum(w r^2)
    float reducedChiSquare = 0.0f;  // over the degrees of freedom; not-a-number without one
    float deviance = 0.0f;          // of the likelihood fit; not-a-number for the others
    int freedom = 0;                // N - p
};

namespace fit_detail {

using DoubleMatrix = std::array<std::array<double, kMaxFitTerms>, kMaxFitTerms>;

// Replaces the first n rows and columns of m, symmetric and positive definite, by its inverse;
// false when it has none.
bool InvertCurvature(DoubleMatrix& m, int n);

}  // namespace fit_detail

template <FitCurve C>
FitUncertainty FitErrors(const C& curve, const FitStretch& s, const FitParams& a) {
    using namespace fit_detail;
    const int n = curve.Terms();
    DoubleMatrix alpha{};
    double squares = 0.0;
    double deviance = 0.0;
    std::array<float, kFitRun> f;
    std::array<float, kFitRun> w;
    w.fill(1.0f);
    FitSlopes g;
    for (int first = s.first; first <= s.last; first += kFitRun) {
        const int count = std::min(kFitRun, s.last - first + 1);
        curve.ValuesAndSlopes(a, first, count, f.data(), g);
        if (s.weighting != FitWeighting::None) {
            RunWeights(s.weighting, s.y + first, f.data(), count, w.data(), RunVariance(s, first));
        }
        if (s.weighting == FitWeighting::Likelihood) {
            deviance += RunMeasure(s.weighting, s.y + first, f.data(), count);
        }
        for (int j = 0; j < count; ++j) {
            const double r = static_cast<double>(s.y[first + j]) - static_cast<double>(f[j]);
            squares += w[j] * r * r;
            for (int k = 0; k < n; ++k) {
                for (int l = 0; l <= k; ++l) {
                    alpha[k][l] += static_cast<double>(w[j]) * g[k][j] * g[l][j];
                }
            }
        }
    }
    for (int k = 0; k < n; ++k) {
        for (int l = 0; l < k; ++l) {
            alpha[l][k] = alpha[k][l];
        }
    }
    const int freedom = s.last - s.first + 1 - n;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double reduced = freedom > 0 ? squares / freedom : kNaN;
    const double scale = s.weighting == FitWeighting::None ? reduced : 1.0;
    FitUncertainty u;
    u.chiSquare = static_cast<float>(squares);
    u.reducedChiSquare = static_cast<float>(reduced);
    u.deviance = s.weighting == FitWeighting::Likelihood ? static_cast<float>(deviance)
                                                         : static_cast<float>(kNaN);
    u.freedom = freedom;
    const bool inverted = InvertCurvature(alpha, n);
    for (int k = 0; k < n; ++k) {
        u.errors[k] = static_cast<float>(inverted ? std::sqrt(alpha[k][k] * scale) : kNaN);
    }
    return u;
}
