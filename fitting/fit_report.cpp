#include "fitting/fit_report.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/number_text.h"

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
    switch (weighting) {
        case FitWeighting::Poisson:
            return "POIS";
        case FitWeighting::Likelihood:
            return "MLE";
        default:
            return "NONE";
    }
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
    rows.push_back("chi\xFD/dof =" + Number(kParameterFormat, fit.fitReducedChiSquare, 11));
    return rows;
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
