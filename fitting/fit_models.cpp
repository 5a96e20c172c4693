#include "fitting/fit_models.h"

#include <cmath>

namespace {

// The Gaussian's exponential term of point i.
float GaussianTerm(const FitParams& a, int i, float& t) {
    t = static_cast<float>(i) - a[2];
    return std::exp(-(t * t) / a[1]);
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
    switch (model) {
        case FitModel::Gaussian: {
            float t;
            return a[0] * GaussianTerm(a, i, t) + a[3];
        }
        case FitModel::Exponential:
            return a[0] * std::exp(-a[1] * (x[i] - x0)) + a[2];
        default:
            return a[1] * (x[i] - x0) + a[0];
    }
}

float ModelCurve::ValueAndSlopes(const FitParams& a, int i, FitParams& g) const {
    switch (model) {
        case FitModel::Gaussian: {
            float t;
            const float e = GaussianTerm(a, i, t);
            g[0] = e;
            g[2] = (a[0] * e * t * 2.0f) / a[1];
            g[1] = (g[2] * t) / (a[1] * 2.0f);
            g[3] = 1.0f;
            return a[0] * e + a[3];
        }
        case FitModel::Exponential: {
            const float d = x[i] - x0;
            const float e = std::exp(-a[1] * d);
            g[0] = e;
            g[1] = -a[0] * d * e;
            g[2] = 1.0f;
            return a[0] * e + a[2];
        }
        default: {
            const float d = x[i] - x0;
            g[0] = 1.0f;
            g[1] = d;
            return a[1] * d + a[0];
        }
    }
}

FitStart StartingParameters(FitModel model, const float* x, const float* y, int first, int last,
                            const FitParams& previous) {
    FitStart start;
    if (last - first + 1 < TermsOf(model)) {
        start.refusal = FitRefusal::TooFewPoints;
        return start;
    }
    switch (model) {
        case FitModel::Gaussian: {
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
            start.params[1] = 1.0f / (x[last] - x[first]);
            start.params[2] = 0.0f;
            break;
        default:
            start.params = previous;
            break;
    }
    return start;
}
