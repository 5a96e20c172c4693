/*
 * Evaluates a fit's curve, and its slopes by each parameter, over runs of consecutive points, and
 * chooses the parameters a fit starts from. The least-squares engine calls ValuesAndSlopes once
 * per step for the gradient and curvature, then Values for the chi-square of each trial. Both get
 * their exponentials from the same two helpers, so they describe one curve. Parameter Pk of the
 * formulas is a[k - 1], and a model that is neither Gaussian nor exponential is handled as the
 * straight line.
 */
#include "fitting/fit_models.h"

#include "fitting/single_exp.h"

namespace {

// The exponential terms of a run of points: exp(-t^2 / P2) with t = i - P3 for the Gaussian,
// exp(-P2 d) with d = x(i) - x0 for the exponential. t and d are kept for the slopes.
void GaussianTerms(const FitParams& a, int first, int count, float* t, float* e) {
    for (int j = 0; j < count; ++j) {
        t[j] = static_cast<float>(first + j) - a[2];
        // With P2 at 0 the point at t = 0 gives 0 / 0, not-a-number, and with P2 negative the term
        // grows away from the centre and can reach infinity. FitStep counts a trial whose
        // chi-square is not finite as worse, so no check is made here.
        e[j] = SingleExp(-(t[j] * t[j]) / a[1]);
    }
}

void DecayTerms(const FitParams& a, const float* x, float x0, int first, int count, float* d,
                float* e) {
    for (int j = 0; j < count; ++j) {
        // At x0 itself d is 0 and e is 1, so the curve's height there is P1 + P3 whatever P2 is.
        d[j] = x[first + j] - x0;
        e[j] = SingleExp(-a[1] * d[j]);
    }
}

}  // namespace

int TermsOf(FitModel model) {
    switch (model) {
        case FitModel::Gaussian:
            return 4;
        case FitModel::Exponential:
            return 3;
        default:
            return 2;
    }
}

float ModelCurve::Value(const FitParams& a, int i) const {
    float f;
    Values(a, i, 1, &f);
    return f;
}

// count must not exceed kFitRun, the size of the two buffers. FitChiSquare keeps to this by
// cutting a stretch of 150 points into runs of 64, 64 and 22.
void ModelCurve::Values(const FitParams& a, int first, int count, float* f) const {
    std::array<float, kFitRun> u;
    std::array<float, kFitRun> e;
    switch (model) {
        case FitModel::Gaussian:
            GaussianTerms(a, first, count, u.data(), e.data());
            for (int j = 0; j < count; ++j) {
                f[j] = a[0] * e[j] + a[3];
            }
            break;
        case FitModel::Exponential:
            DecayTerms(a, x, x0, first, count, u.data(), e.data());
            for (int j = 0; j < count; ++j) {
                f[j] = a[0] * e[j] + a[2];
            }
            break;
        default:
            for (int j = 0; j < count; ++j) {
                f[j] = a[1] * (x[first + j] - x0) + a[0];
            }
            break;
    }
}

// The f written here must follow the same formulas as Values: the residuals behind the gradient
// come from this method, the chi-square that judges the step from the other.
void ModelCurve::ValuesAndSlopes(const FitParams& a, int first, int count, float* f,
                                 FitSlopes& g) const {
    std::array<float, kFitRun> u;
    switch (model) {
        case FitModel::Gaussian:
            // The width's slope from the centre's: g3 = (P1 e t 2) / P2, g2 = (g3 t) / (P2 2).
            GaussianTerms(a, first, count, u.data(), g[0].data());
            // g[0] already holds e, which is the slope by P1, so the loop reads it and leaves it
            // in place.
            for (int j = 0; j < count; ++j) {
                const float e = g[0][j];
                const float t = u[j];
                g[2][j] = (a[0] * e * t * 2.0f) / a[1];
                g[1][j] = (g[2][j] * t) / (a[1] * 2.0f);
                g[3][j] = 1.0f;
                f[j] = a[0] * e + a[3];
            }
            break;
        case FitModel::Exponential:
            DecayTerms(a, x, x0, first, count, u.data(), g[0].data());
            for (int j = 0; j < count; ++j) {
                const float e = g[0][j];
                g[1][j] = -a[0] * u[j] * e;
                g[2][j] = 1.0f;
                f[j] = a[0] * e + a[2];
            }
            break;
        default:
            for (int j = 0; j < count; ++j) {
                const float d = x[first + j] - x0;
                g[0][j] = 1.0f;
                g[1][j] = d;
                f[j] = a[1] * d + a[0];
            }
            break;
    }
}

FitStart StartingParameters(FitModel model, const float* x, const float* y, int first, int last,
                            const FitParams& previous) {
    FitStart start;
    // Points 5 .. 7 are three: enough for a line or an exponential, refused for a Gaussian.
    if (last - first + 1 < TermsOf(model)) {
        start.refusal = FitRefusal::TooFewPoints;
        return start;
    }
    switch (model) {
        case FitModel::Gaussian: {
            // Over points 10 .. 21 the height is taken at point 15, the integer middle, while the
            // centre P3 starts at 15.5 and P2 at 11. The first point serves as the level P4.
            const int middle = (first + last) / 2;
            start.params[3] = y[first];
            start.params[0] = y[middle] - start.params[3];
            start.params[1] = static_cast<float>(last - first);
            start.params[2] = static_cast<float>(first + last) / 2.0f;
            break;
        }
        case FitModel::Exponential:
            if (x[last] == x[first]) {
                start.refusal = FitRefusal::NoXWidth;
                return start;
            }
            start.params[0] = y[first];
            // For x running from 2 to 6, P2 starts at 0.25, so P2 d goes from 0 to 1 over the
            // stretch. Falling x values work too, as P2 and d are then both negative. Equal ends
            // would divide by 0, hence the refusal above.
            start.params[1] = 1.0f / (x[last] - x[first]);
            start.params[2] = 0.0f;
            break;
        default:
            start.params = previous;
            break;
    }
    return start;
}
