/*
 * Turns a finished fit into text for the prompt line, the boxes and the event log. ShownQuantities
 * walks the model's table entry and pairs each value with its error; the prompt line takes the
 * filtered list from ParameterLine, while the box rows and the log line take the full one. Number
 * and Trimmed give the figures their column or free form. Nothing is kept between calls: each text
 * is built anew from the FitState and the x0 passed in.
 */
#include "fitting/fit_report.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "base/number_text.h"
#include "fitting/least_squares.h"
#include "fitting/model_table.h"
#include "fitting/weightings.h"

namespace {

// The field widths, 11 here and 9 below, are repeated as the width argument of Number; change them
// together or the dashes no longer line up with the figures.
constexpr char kParameterFormat[] = "(1p,e11.4,a1)";
constexpr char kErrorFormat[] = "(1p,e9.2,a1)";
// Not-a-number makes the box show dashes for the error and the event line leave it out.
constexpr float kNoError = std::numeric_limits<float>::quiet_NaN();

// A life and its error from a rate and its error: 1 / k, and sigma_k / k^2.
ShownQuantity Life(const char* name, float rate, float rateError, bool onPromptLine) {
    // The error follows from |d(1/k)/dk| = 1/k^2: a rate of 0.5 with error 0.05 gives a life of 2
    // with error 0.2.
    return {name, 1.0f / rate, rateError / (rate * rate), onPromptLine};
}

// A number in a format, without the terminator FormatNumber ends it with; dashes for a value
// that is not finite.
std::string Number(const char* format, float value, int width) {
    // The width pads only the dashes and must be at least 3; a finite value gets its width from
    // the format.
    if (!std::isfinite(value)) {
        return std::string(static_cast<size_t>(width - 3), ' ') + "---";
    }
    return FormatNumber(format, value).c_str();
}

// For text that is all blanks the search returns npos; the minimum turns that into the size, so
// substr gives an empty string instead of throwing.
std::string Trimmed(const std::string& text) {
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

}  // namespace

// The order is that of the model's table. x0 must be the origin the fit measured x from, as a
// decay's amplitude holds at that point.
std::vector<ShownQuantity> ShownQuantities(const FitState& fit, float x0) {
    std::vector<ShownQuantity> shown;
    for (const QuantityEntry& q : QuantitiesOf(ModelOf(fit.fitModel))) {
        const auto slot = static_cast<size_t>(q.slot);
        const bool onLine = q.shown == QuantityShown::LineAndBox;
        switch (q.from) {
            case QuantityFrom::Parameter:
                shown.push_back({q.name, fit.fitParam[slot], fit.fitError[slot], onLine});
                break;
            case QuantityFrom::Reciprocal:
                shown.push_back(Life(q.name, fit.fitParam[slot], fit.fitError[slot], onLine));
                break;
            case QuantityFrom::Origin:
                shown.push_back({q.name, x0, kNoError, onLine});
                break;
        }
    }
    return shown;
}

std::vector<ShownQuantity> ParameterLine(const FitState& fit, float x0) {
    std::vector<ShownQuantity> line = ShownQuantities(fit, x0);
    // Erasing keeps the order of the quantities that remain.
    std::erase_if(line, [](const ShownQuantity& q) { return !q.onPromptLine; });
    return line;
}

const char* PlainQuantityName(const char* name) {
    // The string_view compares the characters; two plain pointers would compare addresses.
    return std::string_view(name) == kOriginName ? "x0" : name;
}

const char* FormulaText(FitModel model) {
    return ModelOf(model).formula;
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
    // Both ends count: points 0 to 99 with 3 parameters leave 97. With as many points as
    // parameters the result is 0.
    return fit.fitLast - fit.fitFirst + 1 - fit.fitTerms;
}

const char* WeightingName(FitWeighting weighting) {
    return WeightingOf(weighting).name;
}

std::vector<std::string> FitReportRows(const FitState& fit, float x0) {
    std::vector<std::string> rows;
    for (const ShownQuantity& q : ShownQuantities(fit, x0)) {
        std::string row = q.name;
        // Pads a one-character name and cuts a longer one to two, so the equals signs stand in one
        // column.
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
        // With 0 degrees of freedom this float division gives infinity or not-a-number, which
        // Number shows as dashes.
        rows.push_back("deviance/dof =" +
                       Number(kParameterFormat,
                              fit.fitDeviance / static_cast<float>(FitDegreesOfFreedom(fit)), 11));
    }
    return rows;
}

std::vector<std::string> FitNoteRows(const FitState& fit) {
    std::vector<std::string> rows;
    // The cases assign the whole list, so the rows on the iteration cap have to be appended after
    // the switch.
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
    // The text is a literal, so that a plain pointer can be returned without a buffer; the
    // assertion stops the build if the cap changes and the wording does not.
    static_assert(kMaxFitIterations == 1000, "the text names the cap");
    return ending == FitEnding::IterationCap ? " Not Settled: Stopped After 1000 Iterations " : "";
}

std::string FitEventLine(const FitState& fit, float x0) {
    std::string line = std::string("fit ") + ModelName(fit.fitModel) + " weights " +
                       WeightingName(fit.fitWeighting) + ":";
    // Takes the full list, so an origin left off the prompt line is still logged.
    for (const ShownQuantity& q : ShownQuantities(fit, x0)) {
        line += std::string(" ") + PlainQuantityName(q.name) + "=" +
                Trimmed(Number(kParameterFormat, q.value, 11));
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
    // FitEventLine uses this text too, so rewording a menu entry also changes the log.
    return ModelOf(model).menuText;
}
