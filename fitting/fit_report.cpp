#include "fitting/fit_report.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/number_text.h"
#include "fitting/least_squares.h"
#include "fitting/weightings.h"

namespace {

constexpr char kParameterFormat[] = "(1p,e11.4,a1)";
constexpr char kErrorFormat[] = "(1p,e9.2,a1)";
constexpr float kNoError = std::numeric_limits<float>::quiet_NaN();
constexpr char kOrigin[] = "x\xF8";

// A life and its error from a rate and its error: 1 / k, and sigma_k / k^2.
ShownQuantity Life(const char* name, float rate, float rateError) {
    return {name, 1.0f / rate, rateError / (rate * rate), true};
}

// A number in a format, without the terminator FormatNumber ends it with; dashes for a value
// that is not finite.
std::string Number(const char* format, float value, int width) {
    if (!std::isfinite(value)) {
        return std::string(static_cast<size_t>(width - 3), ' ') + "---";
    }
    return FormatNumber(format, value).c_str();
}

std::string Trimmed(const std::string& text) {
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// The event log is plain text: the origin is written x0.
std::string LogName(const char* name) {
    return std::string(name) == kOrigin ? "x0" : name;
}

}  // namespace

std::vector<ShownQuantity> ShownQuantities(const FitState& fit, float x0) {
    const auto& a = fit.fitParam;
    const auto& e = fit.fitError;
    switch (fit.fitModel) {
        case FitModel::Gaussian:
        case FitModel::Lorentzian:
            return {{"c", a[3], e[3], true},
                    {"a", a[0], e[0], true},
                    {kOrigin, a[2], e[2], true},
                    {"w", a[1], e[1], true}};
        case FitModel::Exponential:
            return {{"c", a[2], e[2], true},
                    {"a", a[0], e[0], true},
                    Life("b", a[1], e[1]),
                    {kOrigin, x0, kNoError, true}};
        case FitModel::DoubleExponential:
            return {{"c", a[4], e[4], true}, {"a", a[0], e[0], true},
                    Life("t", a[1], e[1]),   {"A", a[2], e[2], true},
                    Life("T", a[3], e[3]),   {kOrigin, x0, kNoError, false}};
        default:
            return {
                {"a", a[1], e[1], true}, {"b", a[0], e[0], true}, {kOrigin, x0, kNoError, true}};
    }
}

std::vector<ShownQuantity> ParameterLine(const FitState& fit, float x0) {
    std::vector<ShownQuantity> line = ShownQuantities(fit, x0);
    std::erase_if(line, [](const ShownQuantity& q) { return !q.onPromptLine; });
    return line;
}

const char* FormulaText(FitModel model) {
    switch (model) {
        case FitModel::Gaussian:
            return "y=c+a\xFA"
                   "exp[-(x-x\xF8)\xFD/w] ";
        case FitModel::Exponential:
            return "y=c+a\xFA"
                   "exp[-(x-x\xF8)/b] ";
        case FitModel::Lorentzian:
            return "y=c+a/[1+((x-x\xF8)/w)\xFD] ";
        case FitModel::DoubleExponential:
            return "2 Exp: ";
        default:
            return " y = a\xFA(x-x\xF8) + b :  ";
    }
}

std::string FitResultText(const FitState& fit, float x0) {
    std::string text = FormulaText(fit.fitModel);
    bool first = true;
    for (const ShownQuantity& q : ParameterLine(fit, x0)) {
        text += first ? "" : " ";
        text += q.name;
        text += "=";
        text += FormatNumber(kParameterFormat, q.value).c_str();
        first = false;
    }
    return text;
}

int FitDegreesOfFreedom(const FitState& fit) {
    return fit.fitLast - fit.fitFirst + 1 - fit.fitTerms;
}

const char* WeightingName(FitWeighting weighting) {
    return WeightingOf(weighting).name;
}

std::vector<std::string> FitReportRows(const FitState& fit, float x0) {
    std::vector<std::string> rows;
    for (const ShownQuantity& q : ShownQuantities(fit, x0)) {
        std::string row = q.name;
        row.resize(2, ' ');
        row += "=" + Number(kParameterFormat, q.value, 11) + " \xF1" +
               Number(kErrorFormat, q.error, 9);
        rows.push_back(row);
    }
    rows.push_back(std::string("Weights ") + WeightingName(fit.fitWeighting) + ", " +
                   std::to_string(FitDegreesOfFreedom(fit)) + " deg. of freedom");
    // Without weights the sum of squares over the degrees of freedom is no chi-square but the
    // residual variance, in the trace's units squared.
    const char* label =
        fit.fitWeighting == FitWeighting::None ? "residual variance =" : "chi\xFD/dof =";
    rows.push_back(label + Number(kParameterFormat, fit.fitReducedChiSquare, 11));
    if (fit.fitWeighting == FitWeighting::Likelihood) {
        rows.push_back("deviance/dof =" +
                       Number(kParameterFormat,
                              fit.fitDeviance / static_cast<float>(FitDegreesOfFreedom(fit)), 11));
    }
    return rows;
}

std::vector<std::string> FitNoteRows(const FitState& fit) {
    std::vector<std::string> rows;
    switch (fit.fitNote) {
        case FitNote::FewCounts:
            rows = {"Note: " + std::to_string(fit.fitFewCountPoints) + " of " +
                        std::to_string(fit.fitLast - fit.fitFirst + 1) + " points under",
                    std::to_string(kFewCounts) + " counts, where POIS is biased",
                    "low: MLE fits counts right."};
            break;
        case FitNote::UnweightedCounts:
            rows = {"Note: NONE's errors assume one", "variance for all points; counts",
                    "vary: for them use MLE."};
            break;
        case FitNote::UnweightedDifference:
            rows = {"Note: NONE's errors assume one", "variance for all points; a",
                    "difference of counts varies."};
            break;
        case FitNote::None:
            break;
    }
    if (fit.fitEnding == FitEnding::IterationCap) {
        rows.push_back("Not settled: stopped after " + std::to_string(kMaxFitIterations));
        rows.push_back("iterations.");
    }
    return rows;
}

const char* FitEndingText(FitEnding ending) {
    static_assert(kMaxFitIterations == 1000, "the text names the cap");
    return ending == FitEnding::IterationCap ? " Not Settled: Stopped After 1000 Iterations " : "";
}

std::string FitEventLine(const FitState& fit, float x0) {
    std::string line = std::string("fit ") + ModelName(fit.fitModel) + " weights " +
                       WeightingName(fit.fitWeighting) + ":";
    for (const ShownQuantity& q : ShownQuantities(fit, x0)) {
        line += " " + LogName(q.name) + "=" + Trimmed(Number(kParameterFormat, q.value, 11));
        if (std::isfinite(q.error)) {
            line += "+-" + Trimmed(Number(kErrorFormat, q.error, 9));
        }
    }
    line += "; reduced chi-square " +
            Trimmed(Number(kParameterFormat, fit.fitReducedChiSquare, 11)) + " with " +
            std::to_string(FitDegreesOfFreedom(fit)) + " degrees of freedom";
    if (fit.fitEnding == FitEnding::IterationCap) {
        line += "; not settled: stopped after " + std::to_string(kMaxFitIterations) + " iterations";
    }
    return line;
}

const char* ModelName(FitModel model) {
    switch (model) {
        case FitModel::Gaussian:
            return "Gaussian";
        case FitModel::Exponential:
            return "Exponential";
        case FitModel::Lorentzian:
            return "Lorentzian";
        case FitModel::DoubleExponential:
            return "2 Exp + Const";
        default:
            return "Linear";
    }
}
