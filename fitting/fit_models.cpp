#include "fitting/fit_models.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fitting/model_table.h"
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

// The Lorentzian's 1 / (1 + u^2) with u = (x(i) - P3) / P2; u is kept for the slopes.
void LorentzTerms(const FitParams& a, const float* x, int first, int count, float* u, float* q) {
    for (int j = 0; j < count; ++j) {
        u[j] = (x[first + j] - a[2]) / a[1];
        q[j] = 1.0f / (1.0f + u[j] * u[j]);
    }
}

// The two decays exp(-P2 d) and exp(-P4 d), d = x(i) - x0.
void TwoDecayTerms(const FitParams& a, const float* x, float x0, int first, int count, float* d,
                   float* e1, float* e2) {
    for (int j = 0; j < count; ++j) {
        d[j] = x[first + j] - x0;
        e1[j] = SingleExp(-a[1] * d[j]);
        e2[j] = SingleExp(-a[3] * d[j]);
    }
}

// The Gaussian starts with the first point as its background and the middle point above it as
// its height. Over a long stretch of noisy counts single points make a poor start: a peak of
// 300 on 10,000 counts (a standard deviation of 100) starts below a third of its height about
// once in twenty, and once in a few hundred at exactly 0, from which neither its centre nor its
// width has a slope and the fit fails as singular. So each of the two is the mean of a
// twentieth of the stretch (a single point up to 39 points), at its start and about its middle.
int PeakEndPoints(int first, int last) {
    return std::max(1, (last - first + 1) / 20);
}

float MeanOf(const float* y, int from, int count) {
    double sum = 0.0;
    for (int i = from; i < from + count; ++i) {
        sum += static_cast<double>(y[i]);
    }
    return static_cast<float>(sum / count);
}

// A peak's start: the background the lower end, the height and place of the highest point above
// it, and a half width from the number of points above half that height.
FitParams LorentzStart(const float* x, const float* y, int first, int last) {
    const float background = std::min(y[first], y[last]);
    int top = first;
    int above = 0;
    for (int i = first; i <= last; ++i) {
        top = y[i] > y[top] ? i : top;
    }
    const float height = y[top] - background;
    for (int i = first; i <= last; ++i) {
        above += y[i] - background >= 0.5f * height ? 1 : 0;
    }
    const float step = std::fabs(x[last] - x[first]) / static_cast<float>(last - first);
    const float halfWidth = 0.5f * static_cast<float>(std::max(above, 1)) * step;
    return {height, halfWidth, x[top], background};
}

// Where a decay on a constant over first .. last starts from the data: the constant the mean of
// the last tenth (at least 3 points), the amplitude the first point above it, and the life the
// distance to the first point that is below 1/e of that amplitude. Without a point above the
// constant, or without x width to that point, the exponential's own start.
FitParams DecayGuess(const float* x, const float* y, int first, int last) {
    const int tail = std::max(3, (last - first + 1) / 10);
    float sum = 0.0f;
    for (int i = last - tail + 1; i <= last; ++i) {
        sum += y[i];
    }
    const float constant = sum / static_cast<float>(tail);
    const float amplitude = y[first] - constant;
    int fallen = first + 1;
    while (fallen < last && y[fallen] - constant >= amplitude / 2.7182817f) {
        ++fallen;
    }
    if (!(amplitude > 0.0f) || x[fallen] == x[first]) {
        return {y[first], 1.0f / (x[last] - x[first]), 0.0f};
    }
    return {amplitude, 1.0f / (x[fallen] - x[first]), constant};
}

// One decay on a constant fitted to first .. last of y from the data's guess; its parameters
// measure x from x(first).
FitParams OneDecay(const float* x, const float* y, int first, int last) {
    FitParams a = DecayGuess(x, y, first, last);
    const ModelCurve single{FitModel::Exponential, x, x[first]};
    IterateFit(single, FitStretch{y, first, last}, a, [](float) { return false; });
    return a;
}

// Two decays start by peeling: the slow one and the constant from a decay fitted to the later
// half of the stretch, where the fast one has died away; the fast one from a decay fitted to
// what the slow one leaves of the earlier half. Where the later half has no x width of its own,
// or a rate comes out not above 0, halves of one decay at twice and half its rate stand in.
FitParams TwoDecayStart(const float* x, const float* y, int first, int last) {
    const int middle = first + (last - first) / 2;
    if (middle - first >= 2 && last - middle >= 2 && x[last] != x[middle] &&
        x[middle] != x[first]) {
        const FitParams slow = OneDecay(x, y, middle, last);
        const float shift = x[middle] - x[first];
        const float slowAmplitude = slow[0] * std::exp(slow[1] * shift);
        std::vector<float> rest(static_cast<size_t>(middle) + 1, 0.0f);
        for (int i = first; i <= middle; ++i) {
            rest[static_cast<size_t>(i)] =
                y[i] - slowAmplitude * std::exp(-slow[1] * (x[i] - x[first])) - slow[2];
        }
        const FitParams fast = OneDecay(x, rest.data(), first, middle);
        if (slow[1] > 0.0f && fast[1] > slow[1] && std::isfinite(slowAmplitude)) {
            return {fast[0], fast[1], slowAmplitude, slow[1], slow[2] + fast[2]};
        }
    }
    const FitParams one = OneDecay(x, y, first, last);
    return {0.5f * one[0], 2.0f * one[1], 0.5f * one[0], 0.5f * one[1], one[2]};
}

}  // namespace

int TermsOf(FitModel model) {
    return ModelOf(model).terms;
}

float ModelCurve::Value(const FitParams& a, int i) const {
    float f;
    Values(a, i, 1, &f);
    return f;
}

void ModelCurve::Values(const FitParams& a, int first, int count, float* f) const {
    std::array<float, kFitRun> u;
    std::array<float, kFitRun> e;
    std::array<float, kFitRun> e2;
    switch (model) {
        case FitModel::Lorentzian:
            LorentzTerms(a, x, first, count, u.data(), e.data());
            for (int j = 0; j < count; ++j) {
                f[j] = a[0] * e[j] + a[3];
            }
            break;
        case FitModel::DoubleExponential:
            TwoDecayTerms(a, x, x0, first, count, u.data(), e.data(), e2.data());
            for (int j = 0; j < count; ++j) {
                f[j] = a[0] * e[j] + a[2] * e2[j] + a[4];
            }
            break;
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
        case FitModel::Linear:
            for (int j = 0; j < count; ++j) {
                f[j] = a[1] * (x[first + j] - x0) + a[0];
            }
            break;
    }
}

void ModelCurve::ValuesAndSlopes(const FitParams& a, int first, int count, float* f,
                                 FitSlopes& g) const {
    std::array<float, kFitRun> u;
    switch (model) {
        case FitModel::Lorentzian:
            LorentzTerms(a, x, first, count, u.data(), g[0].data());
            for (int j = 0; j < count; ++j) {
                const float q = g[0][j];
                const float slope = (a[0] * q * q * 2.0f * u[j]) / a[1];  // by the centre
                g[2][j] = slope;
                g[1][j] = slope * u[j];
                g[3][j] = 1.0f;
                f[j] = a[0] * q + a[3];
            }
            break;
        case FitModel::DoubleExponential:
            TwoDecayTerms(a, x, x0, first, count, u.data(), g[0].data(), g[2].data());
            for (int j = 0; j < count; ++j) {
                g[1][j] = -a[0] * u[j] * g[0][j];
                g[3][j] = -a[2] * u[j] * g[2][j];
                g[4][j] = 1.0f;
                f[j] = a[0] * g[0][j] + a[2] * g[2][j] + a[4];
            }
            break;
        case FitModel::Gaussian:
            // The width's slope from the centre's: g3 = (P1 e t 2) / P2, g2 = (g3 t) / (P2 2).
            GaussianTerms(a, first, count, u.data(), g[0].data());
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
        case FitModel::Linear:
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
    const StartRule rule = ModelOf(model).start;
    if (last - first + 1 < TermsOf(model)) {
        start.refusal = FitRefusal::TooFewPoints;
        return start;
    }
    // The starts from the data in x need x width.
    if (rule != StartRule::Previous && rule != StartRule::PeakMeans && x[last] == x[first]) {
        start.refusal = FitRefusal::NoXWidth;
        return start;
    }
    switch (rule) {
        case StartRule::PeakMeans: {
            const int middle = (first + last) / 2;
            const int part = PeakEndPoints(first, last);
            start.params[3] = MeanOf(y, first, part);
            start.params[0] = MeanOf(y, middle - (part - 1) / 2, part) - start.params[3];
            start.params[1] = static_cast<float>(last - first);
            start.params[2] = static_cast<float>(first + last) / 2.0f;
            break;
        }
        case StartRule::HighestPoint:
            start.params = LorentzStart(x, y, first, last);
            break;
        case StartRule::PeeledDecays:
            start.params = TwoDecayStart(x, y, first, last);
            break;
        case StartRule::DataDecay:
            start.params[0] = y[first];
            start.params[1] = 1.0f / (x[last] - x[first]);
            start.params[2] = 0.0f;
            break;
        case StartRule::Previous:
            start.params = previous;
            break;
    }
    return start;
}
