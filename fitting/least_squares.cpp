#include "fitting/least_squares.h"

#include <limits>

namespace {

struct Pivot {
    int row = 0;
    int col = 0;
    float value = 0.0f;
};

// The largest element of the lower right block from (k, k); of equal ones the last wins.
Pivot FindPivot(const FitMatrix& m, int n, int k) {
    Pivot pivot{k, k, 0.0f};
    for (int i = k; i < n; ++i) {
        for (int j = k; j < n; ++j) {
            if (std::fabs(m[i][j]) >= std::fabs(pivot.value)) {
                pivot = Pivot{i, j, m[i][j]};
            }
        }
    }
    return pivot;
}

// Row and column exchanges negate the line that moves out of place k, so the determinant keeps
// its sign.
void ExchangeRows(FitMatrix& m, int n, int k, int row) {
    for (int j = 0; j < n; ++j) {
        const float s = m[k][j];
        m[k][j] = m[row][j];
        m[row][j] = -s;
    }
}

void ExchangeColumns(FitMatrix& m, int n, int k, int col) {
    for (int i = 0; i < n; ++i) {
        const float s = m[i][k];
        m[i][k] = m[i][col];
        m[i][col] = -s;
    }
}

void Eliminate(FitMatrix& m, int n, int k, float pivot) {
    for (int i = 0; i < n; ++i) {
        if (i != k) {
            m[i][k] = -m[i][k] / pivot;
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (i != k && j != k) {
                m[i][j] = m[i][j] + m[i][k] * m[k][j];
            }
        }
    }
    for (int j = 0; j < n; ++j) {
        if (j != k) {
            m[k][j] = m[k][j] / pivot;
        }
    }
    m[k][k] = 1.0f / pivot;
}

// Undoes the exchanges of the elimination, the last first: an exchange of rows becomes one of
// columns in the inverse and the other way round.
void RestoreOrder(FitMatrix& m, int n, const std::array<Pivot, kMaxFitTerms>& pivots) {
    for (int k = n - 1; k >= 0; --k) {
        const int j = pivots[k].row;
        if (j > k) {
            for (int i = 0; i < n; ++i) {
                const float s = m[i][k];
                m[i][k] = -m[i][j];
                m[i][j] = s;
            }
        }
        const int i = pivots[k].col;
        if (i > k) {
            for (int c = 0; c < n; ++c) {
                const float s = m[k][c];
                m[k][c] = -m[i][c];
                m[i][c] = s;
            }
        }
    }
}

}  // namespace

float InvertMatrix(FitMatrix& m, int n) {
    float det = 1.0f;
    std::array<Pivot, kMaxFitTerms> pivots{};
    for (int k = 0; k < n; ++k) {
        const Pivot pivot = FindPivot(m, n, k);
        pivots[k] = pivot;
        if (pivot.value == 0.0f) {
            return 0.0f;
        }
        if (pivot.row > k) {
            ExchangeRows(m, n, k, pivot.row);
        }
        if (pivot.col > k) {
            ExchangeColumns(m, n, k, pivot.col);
        }
        Eliminate(m, n, k, pivot.value);
        det = det * pivot.value;
    }
    RestoreOrder(m, n, pivots);
    return det;
}

namespace fit_detail {

namespace {

enum class Weights { One, Given };

// With the number of parameters fixed the loops over them unroll, and the sums stay in
// registers: kept in `sums` they would be read and written at every point, as y, f and g might
// overlap them.
template <int N, Weights W>
void AddRunOf(Sums& sums, const float* y, const float* f, const FitSlopes& g, int count,
              const float* w) {
    FitParams beta = sums.beta;
    FitMatrix alpha = sums.alpha;
    for (int j = 0; j < count; ++j) {
        const float r = y[j] - f[j];
        for (int k = 0; k < N; ++k) {
            const float gk = W == Weights::One ? g[k][j] : w[j] * g[k][j];
            beta[k] += r * gk;
            for (int l = 0; l <= k; ++l) {
                alpha[k][l] += gk * g[l][j];
            }
        }
    }
    sums.beta = beta;
    sums.alpha = alpha;
}

template <Weights W>
void AddRunWith(Sums& sums, int n, const float* y, const float* f, const FitSlopes& g, int count,
                const float* w) {
    switch (n) {
        case 1:
            return AddRunOf<1, W>(sums, y, f, g, count, w);
        case 2:
            return AddRunOf<2, W>(sums, y, f, g, count, w);
        case 3:
            return AddRunOf<3, W>(sums, y, f, g, count, w);
        case 4:
            return AddRunOf<4, W>(sums, y, f, g, count, w);
        default:
            return AddRunOf<5, W>(sums, y, f, g, count, w);
    }
}

float AtLeastOne(float y) {
    return y > 1.0f ? y : 1.0f;
}

}  // namespace

void AddRun(Sums& sums, int n, const float* y, const float* f, const FitSlopes& g, int count,
            const float* w) {
    if (w == nullptr) {
        return AddRunWith<Weights::One>(sums, n, y, f, g, count, w);
    }
    return AddRunWith<Weights::Given>(sums, n, y, f, g, count, w);
}

namespace {

// The deviance of a point with mean f and count y = f (1 + z) is 2 f h(z), h(z) =
// (1 + z) ln(1 + z) - z. Near the fit z is small and h(z) = z^2 (1/2 - z/6 + z^2/12 - ...), the
// terms (-1)^m z^m / ((m + 1)(m + 2)): up to m = 8 within 10^-8 of h for |z| <= 1/5, with no
// logarithm and without the cancellation of f - y against y ln(y / f), so that single precision
// holds each point's share to a few units in its last place, as it holds the squares of a fit
// without weights. The points beyond take the logarithm in double.
constexpr float kSeriesReach = 0.2f;
constexpr int kSeriesTerms = 9;
constexpr std::array<float, kSeriesTerms> kSeries = [] {
    std::array<float, kSeriesTerms> c{};
    for (int m = 0; m < kSeriesTerms; ++m) {
        c[m] = static_cast<float>((m % 2 == 0 ? 1.0 : -1.0) / ((m + 1.0) * (m + 2.0)));
    }
    return c;
}();

// Infinite where the curve is not above 0 under a count, or below 0.
double FarDeviance(double y, double f) {
    if (!(f > 0.0)) {
        return f == 0.0 && y == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return f - y + (y > 0.0 ? y * std::log(y / f) : 0.0);
}

double LikelihoodRun(const float* y, const float* f, int count) {
    std::array<float, kFitRun> z;
    std::array<float, kFitRun> near;
    for (int j = 0; j < count; ++j) {
        z[j] = (y[j] - f[j]) / f[j];
        float h = kSeries[kSeriesTerms - 1];
        for (int m = kSeriesTerms - 2; m >= 0; --m) {
            h = h * z[j] + kSeries[m];
        }
        // Not a number (a curve of 0) is not near.
        near[j] = std::fabs(z[j]) <= kSeriesReach ? f[j] * (h * z[j] * z[j]) : -1.0f;
    }
    double sum = 0.0;
    bool far = false;
    for (int j = 0; j < count; ++j) {
        sum += static_cast<double>(std::max(near[j], 0.0f));
        far = far || near[j] < 0.0f;
    }
    for (int j = 0; far && j < count; ++j) {
        sum += near[j] < 0.0f ? FarDeviance(y[j], f[j]) : 0.0;
    }
    return 2.0 * sum;
}

}  // namespace

double RunMeasure(FitWeighting weighting, const float* y, const float* f, int count,
                  const float* variance) {
    if (weighting == FitWeighting::Likelihood) {
        return LikelihoodRun(y, f, count);
    }
    const bool measured = weighting == FitWeighting::Measured && variance;
    double sum = 0.0;
    for (int j = 0; j < count; ++j) {
        const double r = static_cast<double>(y[j] - f[j]);
        sum += r * r / static_cast<double>(measured ? variance[j] : AtLeastOne(y[j]));
    }
    return sum;
}

void RunWeights(FitWeighting weighting, const float* y, const float* f, int count, float* w,
                const float* variance) {
    // A curve all but 0 under a point would weigh it past what the sums can hold.
    constexpr float kSmallestMean = 1e-6f;
    if (weighting == FitWeighting::Measured && variance) {
        for (int j = 0; j < count; ++j) {
            w[j] = 1.0f / variance[j];
        }
        return;
    }
    for (int j = 0; j < count; ++j) {
        const bool byCurve = weighting == FitWeighting::Likelihood && f[j] > 0.0f;
        w[j] = 1.0f / (byCurve ? std::max(f[j], kSmallestMean) : AtLeastOne(y[j]));
    }
}

bool AllFinite(const Sums& sums, int n) {
    for (int k = 0; k < n; ++k) {
        if (!std::isfinite(sums.beta[k])) {
            return false;
        }
        for (int l = 0; l < n; ++l) {
            if (!std::isfinite(sums.alpha[k][l])) {
                return false;
            }
        }
    }
    return true;
}

bool DampedInverse(const FitMatrix& alpha, const FitParams& root, int n, float lambda,
                   FitMatrix& m) {
    for (int k = 0; k < n; ++k) {
        for (int l = 0; l < n; ++l) {
            m[k][l] = alpha[k][l] / (root[k] * root[l]);
        }
        m[k][k] = 1.0f + lambda;
    }
    return InvertMatrix(m, n) != 0.0f;
}

FitParams TrialParameters(const FitParams& a, const Sums& sums, const FitParams& root,
                          const FitMatrix& m, int n) {
    FitParams b = a;
    for (int k = 0; k < n; ++k) {
        for (int l = 0; l < n; ++l) {
            b[k] = b[k] + sums.beta[l] * m[k][l] / (root[k] * root[l]);
        }
    }
    return b;
}

}  // namespace fit_detail
