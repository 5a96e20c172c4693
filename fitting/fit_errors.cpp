#include "fitting/fit_errors.h"

namespace fit_detail {

bool InvertCurvature(DoubleMatrix& m, int n) {
    // Scaled to a unit diagonal first, so that parameters of very different sizes do not decide
    // the pivots; Gauss-Jordan with the largest pivot of each column.
    std::array<double, kMaxFitTerms> root{};
    for (int k = 0; k < n; ++k) {
        if (!(m[k][k] > 0.0) || !std::isfinite(m[k][k])) {
            return false;
        }
        root[k] = std::sqrt(m[k][k]);
    }
    std::array<std::array<double, 2 * kMaxFitTerms>, kMaxFitTerms> a{};
    for (int k = 0; k < n; ++k) {
        for (int l = 0; l < n; ++l) {
            a[k][l] = m[k][l] / (root[k] * root[l]);
        }
        a[k][n + k] = 1.0;
    }
    for (int k = 0; k < n; ++k) {
        int best = k;
        for (int i = k + 1; i < n; ++i) {
            best = std::fabs(a[i][k]) > std::fabs(a[best][k]) ? i : best;
        }
        std::swap(a[k], a[best]);
        const double pivot = a[k][k];
        if (std::fabs(pivot) < 1e-14) {
            return false;
        }
        for (int j = 0; j < 2 * n; ++j) {
            a[k][j] /= pivot;
        }
        for (int i = 0; i < n; ++i) {
            if (i != k) {
                const double factor = a[i][k];
                for (int j = 0; j < 2 * n; ++j) {
                    a[i][j] -= factor * a[k][j];
                }
            }
        }
    }
    for (int k = 0; k < n; ++k) {
        for (int l = 0; l < n; ++l) {
            m[k][l] = a[k][n + l] / (root[k] * root[l]);
        }
    }
    return true;
}

}  // namespace fit_detail
