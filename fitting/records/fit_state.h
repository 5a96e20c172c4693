#pragma once
// The current curve fit; while active it is redrawn with the traces. All zero at start-up.

#include <array>
#include <cstdint>

enum class FitModel : int16_t { Linear = 0, Gaussian = 1, Exponential = 2 };

struct FitState {
    bool fitActive = false;
    FitModel fitModel = FitModel::Linear;
    int16_t fitAxis = 0;   // the trace fitted: 1 left, 2 right
    int16_t fitFirst = 0;  // the fitted stretch of points, fitFirst < fitLast
    int16_t fitLast = 0;
    int16_t fitTerms = 0;  // 2, 4 or 3 parameters for the three models
    std::array<float, 4> fitParam{};
    float fitChiSquare = 0;  // the chi-square shown for the fit
    // The entry the model list opens on: the one highlighted last, also in a fit given up
    // before it ran, which leaves the fit above as it was.
    FitModel listedModel = FitModel::Linear;
};
