// A test-only command-line front to the fit engine: reads data sets from standard input and
// prints what the program's fit makes of each, for the pytest comparisons with scipy
// (tests/fit_tool/test_fit_statistics.py) and the simulation behind the user guide's table of
// weightings (tests/fit_tool/weighting_check.py). Not installed.
//
// Each data set is a line "MODEL WEIGHTING" (linear, gaussian, exponential, lorentzian or
// double; none, pois or mle), then a line "x y" for each point (points 1, 2, ... in order; the
// Gaussian runs over the point number), ended by an empty line or the end of the input. For
// each set one line is printed:
//   ok STEPS P1 .. Pn E1 .. En REDUCED_CHI_SQUARE
// with the parameters as the program holds them and their standard errors, or
//   refused TEXT       the model cannot be fitted to the stretch
//   failed END         no step was accepted (singular, overflow, no better fit)
// The fit starts where the fit command starts it, runs by its stop rules, and reports the
// uncertainty the program shows.

#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fitting/fit_errors.h"
#include "fitting/fit_models.h"
#include "fitting/least_squares.h"

namespace {

// As many points as a trace holds.
constexpr size_t kLargestSet = 2000;

const std::map<std::string, FitModel> kModels{{"linear", FitModel::Linear},
                                              {"gaussian", FitModel::Gaussian},
                                              {"exponential", FitModel::Exponential},
                                              {"lorentzian", FitModel::Lorentzian},
                                              {"double", FitModel::DoubleExponential}};
const std::map<std::string, FitWeighting> kWeightings{{"none", FitWeighting::None},
                                                      {"pois", FitWeighting::Poisson},
                                                      {"mle", FitWeighting::Likelihood}};

const char* EndName(FitStepEnd end) {
    switch (end) {
        case FitStepEnd::Singular:
            return "singular";
        case FitStepEnd::NotFinite:
            return "overflow";
        case FitStepEnd::NoBetterStep:
            return "no-better-step";
        default:
            return "accepted";
    }
}

void Fit(FitModel model, FitWeighting weighting, const std::vector<float>& x,
         const std::vector<float>& y) {
    const int last = static_cast<int>(y.size()) - 1;
    const FitStart start = StartingParameters(model, x.data(), y.data(), 1, last, {});
    if (start.refusal) {
        std::printf("refused %s\n",
                    *start.refusal == FitRefusal::TooFewPoints ? "too-few-points" : "no-x-width");
        return;
    }
    FitParams a = start.params;
    const ModelCurve curve{model, x.data(), x[1]};
    const FitStretch stretch{y.data(), 1, last, weighting};
    const FitRun run = IterateFit(curve, stretch, a, [](float) { return false; });
    if (run.acceptedSteps == 0) {
        std::printf("failed %s\n", EndName(run.end));
        return;
    }
    const FitUncertainty u = FitErrors(curve, stretch, a);
    std::printf("ok %d", run.acceptedSteps);
    for (int k = 0; k < curve.Terms(); ++k) {
        std::printf(" %.9g", static_cast<double>(a[k]));
    }
    for (int k = 0; k < curve.Terms(); ++k) {
        std::printf(" %.9g", static_cast<double>(u.errors[k]));
    }
    std::printf(" %.9g\n", static_cast<double>(u.reducedChiSquare));
}

}  // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) {
            continue;
        }
        std::istringstream head(line);
        std::string modelName, weightingName;
        head >> modelName >> weightingName;
        if (!kModels.contains(modelName) || !kWeightings.contains(weightingName)) {
            std::fprintf(stderr, "fit_tool: unknown model or weighting: %s\n", line.c_str());
            return 64;
        }
        std::vector<float> x{0.0f}, y{0.0f};  // point 0 unused
        while (std::getline(std::cin, line) && !line.empty()) {
            std::istringstream point(line);
            float xi = 0.0f, yi = 0.0f;
            if (!(point >> xi >> yi) || x.size() > kLargestSet) {
                std::fprintf(stderr, "fit_tool: not a point: %s\n", line.c_str());
                return 64;
            }
            x.push_back(xi);
            y.push_back(yi);
        }
        Fit(kModels.at(modelName), kWeightings.at(weightingName), x, y);
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
