#include "remote/commands/fit_commands.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "files/file_names.h"
#include "fitting/curve_fit.h"
#include "fitting/model_table.h"
#include "fitting/weightings.h"
#include "remote/commands/command_arguments.h"
#include "remote/commands/value_lists.h"

namespace {

// The models' words, in the order of the model list.
constexpr auto kModelWords = [] {
    std::array<const char*, kModelCount> words{};
    for (size_t k = 0; k < kModelCount; ++k) {
        words[k] = kModels[k].remoteWord;
    }
    return words;
}();

// A model's word by its short form (the capitals of its long one), its parameter line's names as
// the event log writes them: "GAUS c,a,x0,w".
std::string ModelLine(const ModelEntry& entry) {
    std::string line;
    for (const char* c = entry.remoteWord; *c >= 'A' && *c <= 'Z'; ++c) {
        line += *c;
    }
    char separator = ' ';
    for (const QuantityEntry& q : QuantitiesOf(entry)) {
        if (q.shown == QuantityShown::LineAndBox) {
            line += separator;
            line += PlainQuantityName(q.name);
            separator = ',';
        }
    }
    return line;
}

}  // namespace

Handled Fit(Request& r) {
    if (!ParameterCount(r, 4, 4)) {
        return Handled::Done;
    }
    const auto model = WordChoice(r, 0, kModelWords);
    const auto axis = model ? TraceAxis(r, 1) : std::nullopt;
    const auto region = axis ? Region(r, 2) : std::nullopt;
    if (!region) {
        return Handled::Done;
    }
    const FitOutcome outcome =
        FitStretchOf(r.p, *axis, kModels[*model].model, region->first, region->last);
    if (!outcome.made) {
        r.Fail(ScpiCode::ExecutionError, std::string(Trimmed(outcome.message)));
    }
    return Handled::Done;
}

namespace {

// The fit shown, or nothing with the command failed.
const FitState* ShownFit(Request& r) {
    if (!r.p.fit.fitActive) {
        r.Fail(ScpiCode::SettingsConflict, "no fit is shown");
        return nullptr;
    }
    return &r.p.fit;
}

// The values or the standard errors of the fit's parameter line, in its order.
void AnswerParameterLine(Request& r, float ShownQuantity::*part) {
    const FitState* fit = ShownFit(r);
    if (fit == nullptr) {
        return;
    }
    const float x0 = r.p.traces.values[3][static_cast<size_t>(fit->fitFirst)];
    std::vector<float> values;
    for (const ShownQuantity& q : ParameterLine(*fit, x0)) {
        values.push_back(q.*part);
    }
    r.Answer(Joined<float>(values));
}

}  // namespace

Handled FitModels(Request& r) {
    std::string answer;
    for (const ModelEntry& entry : kModels) {
        answer += (answer.empty() ? "" : ",") + QuotedString(ModelLine(entry));
    }
    r.Answer(answer);
    return Handled::Done;
}

Handled FitParameters(Request& r) {
    AnswerParameterLine(r, &ShownQuantity::value);
    return Handled::Done;
}

Handled FitErrors(Request& r) {
    AnswerParameterLine(r, &ShownQuantity::error);
    return Handled::Done;
}

Handled FitChiSquare(Request& r) {
    if (const FitState* fit = ShownFit(r)) {
        r.Answer(RealText(fit->fitChiSquare));
    }
    return Handled::Done;
}

Handled FitStatistics(Request& r) {
    if (const FitState* fit = ShownFit(r)) {
        r.Answer(RealText(fit->fitSquares) + "," + RealText(fit->fitDeviance) + "," +
                 std::to_string(FitDegreesOfFreedom(*fit)));
    }
    return Handled::Done;
}

Handled FitReducedChiSquare(Request& r) {
    if (const FitState* fit = ShownFit(r)) {
        r.Answer(RealText(fit->fitReducedChiSquare));
    }
    return Handled::Done;
}

namespace {

// Parameter i as a weighting's word, offered in the order W steps through them.
std::optional<FitWeighting> WeightingChoice(Request& r, size_t i) {
    std::vector<const char*> words;
    for (const WeightingEntry& entry : Weightings()) {
        words.push_back(entry.remoteWord);
    }
    const auto index = WordChoice(r, i, words);
    return index ? std::optional(Weightings()[*index].weighting) : std::nullopt;
}

}  // namespace

Handled SetWeighting(Request& r) {
    if (!ParameterCount(r, 1, 2)) {
        return Handled::Done;
    }
    const auto weighting = WeightingChoice(r, 0);
    if (!weighting) {
        return Handled::Done;
    }
    // The axis names the trace the weighting must suit; the weighting itself is the next fit's,
    // whichever trace it fits, as the model list's W key sets it.
    const auto axis = r.command.parameters.size() < 2 ? std::optional<size_t>(0)
                                                      : WordChoice(r, 1, {"LEFT", "RIGHT"});
    if (!axis) {
        return Handled::Done;
    }
    const int fitted = static_cast<int>(*axis) + 1;
    if (const char* refusal = SetFitWeighting(r.p, *weighting, fitted)) {
        r.Fail(ScpiCode::SettingsConflict, std::string(Trimmed(refusal)));
    }
    return Handled::Done;
}

Handled Weighting(Request& r) {
    r.Answer(WeightingName(r.p.fit.weighting));
    return Handled::Done;
}

Handled WeightingAdvice(Request& r) {
    if (!ParameterCount(r, 0, 1)) {
        return Handled::Done;
    }
    const auto weighting =
        r.command.parameters.empty() ? std::optional(r.p.fit.weighting) : WeightingChoice(r, 0);
    if (weighting) {
        r.Answer(QuotedString(WeightingOf(*weighting).advice));
    }
    return Handled::Done;
}

Handled FitNotes(Request& r) {
    if (const FitState* fit = ShownFit(r)) {
        std::string text;
        for (const std::string& row : FitNoteRows(*fit)) {
            text += (text.empty() ? "" : " ") + row;
        }
        r.Answer(QuotedString(text));
    }
    return Handled::Done;
}
