#include "fitting/least_squares.h"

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

// With the number of parameters fixed the loops over them unroll, and the sums stay in
// registers: kept in `sums` they would be read and written at every point, as y, f and g might
// overlap them.
template <int N>
void AddRunOf(Sums& sums, const float* y, const float* f, const FitSlopes& g, int count) {
    FitParams beta = sums.beta;
    FitMatrix alpha = sums.alpha;
    for (int j = 0; j < count; ++j) {
        const float r = y[j] - f[j];
        for (int k = 0; k < N; ++k) {
            beta[k] += r * g[k][j];
            for (int l = 0; l <= k; ++l) {
                alpha[k][l] += g[k][j] * g[l][j];
            }
        }
    }
    sums.beta = beta;
    sums.alpha = alpha;
}

}  // namespace

void AddRun(Sums& sums, int n, const float* y, const float* f, const FitSlopes& g, int count) {
    switch (n) {
        case 1:
            return AddRunOf<1>(sums, y, f, g, count);
        case 2:
            return AddRunOf<2>(sums, y, f, g, count);
        case 3:
            return AddRunOf<3>(sums, y, f, g, count);
        default:
            return AddRunOf<4>(sums, y, f, g, count);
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
