#pragma once
// What each fit model is, in one place: the model list's text, the word CALC:FIT takes, the
// quantities of its formula in the order the parameter line shows them, the formula's text,
// where a fit starts from and how many parameters it varies. The curves themselves, their slopes
// and the starting values are computed in fit_models.cpp, by switches that name every model.
//
// A model is added by a value of FitModel, an entry here at its place, and its cases in
// fit_models.cpp (the build fails until every switch names it).

#include <array>
#include <cstddef>
#include <span>

#include "fitting/records/fit_state.h"

// Where a fit starts from (see StartingParameters).
enum class StartRule {
    Previous,      // the last fit's parameters
    PeakMeans,     // means of a few points at the stretch's start and about its middle
    HighestPoint,  // the highest point above the lower end, its width from the points above half
    DataDecay,     // the first point, decaying over the stretch's width onto 0
    PeeledDecays,  // a slow decay fitted to the later half, a fast one to what it leaves
};

// How a quantity of the formula comes from the fit: a parameter, its reciprocal (a decay's life
// from its rate, the error following), or the fixed origin x0, which has no error.
enum class QuantityFrom { Parameter, Reciprocal, Origin };

// The origin of two decays is left off the prompt line, for its width; the box shows it.
enum class QuantityShown { LineAndBox, BoxOnly };

struct QuantityEntry {
    const char* name = nullptr;  // as the prompt line labels it (code page 437: "x\xF8" for x0)
    QuantityFrom from = QuantityFrom::Parameter;
    int slot = 0;  // the parameter's slot, for a parameter or its reciprocal
    QuantityShown shown = QuantityShown::LineAndBox;
};

constexpr int kMostQuantities = 6;

struct ModelEntry {
    FitModel model;
    const char* menuText;    // in the model list, the message box and the event log
    const char* remoteWord;  // CALC:FIT's, its short form in capitals
    int terms;               // the parameters the fit varies
    std::array<QuantityEntry, kMostQuantities> quantities;  // the box's order; unnamed ones unused
    const char* formula;  // the prompt line's start (code page 437: 0xFA a centred dot, 0xFD a 2)
    StartRule start;
};

inline constexpr char kOriginName[] = "x\xF8";

// In the order of FitModel and of the model list: Linear, Gaussian and Exponential keep the places
// they always had, the added models follow.
inline constexpr ModelEntry kModels[] = {
    {FitModel::Linear,
     "Linear",
     "LINear",
     2,
     {{{"a", QuantityFrom::Parameter, 1},
       {"b", QuantityFrom::Parameter, 0},
       {kOriginName, QuantityFrom::Origin}}},
     " y = a\xFA(x-x\xF8) + b :  ",
     StartRule::Previous},
    {FitModel::Gaussian,
     "Gaussian",
     "GAUSsian",
     4,
     {{{"c", QuantityFrom::Parameter, 3},
       {"a", QuantityFrom::Parameter, 0},
       {kOriginName, QuantityFrom::Parameter, 2},
       {"w", QuantityFrom::Parameter, 1}}},
     "y=c+a\xFA"
     "exp[-(x-x\xF8)\xFD/w] ",
     StartRule::PeakMeans},
    {FitModel::Exponential,
     "Exponential",
     "EXPonential",
     3,
     {{{"c", QuantityFrom::Parameter, 2},
       {"a", QuantityFrom::Parameter, 0},
       {"b", QuantityFrom::Reciprocal, 1},
       {kOriginName, QuantityFrom::Origin}}},
     "y=c+a\xFA"
     "exp[-(x-x\xF8)/b] ",
     StartRule::DataDecay},
    {FitModel::Lorentzian,
     "Lorentzian",
     "LORentzian",
     4,
     {{{"c", QuantityFrom::Parameter, 3},
       {"a", QuantityFrom::Parameter, 0},
       {kOriginName, QuantityFrom::Parameter, 2},
       {"w", QuantityFrom::Parameter, 1}}},
     "y=c+a/[1+((x-x\xF8)/w)\xFD] ",
     StartRule::HighestPoint},
    // DEXP: two decays on a constant.
    {FitModel::DoubleExponential,
     "2 Exp + Const",
     "DEXPonential",
     5,
     {{{"c", QuantityFrom::Parameter, 4},
       {"a", QuantityFrom::Parameter, 0},
       {"t", QuantityFrom::Reciprocal, 1},
       {"A", QuantityFrom::Parameter, 2},
       {"T", QuantityFrom::Reciprocal, 3},
       {kOriginName, QuantityFrom::Origin, 0, QuantityShown::BoxOnly}}},
     "2 Exp: ",
     StartRule::PeeledDecays},
};

constexpr size_t kModelCount = std::size(kModels);

// The entries stand at their models' values, so that a model's entry is found by its value and
// the model list's place is the model's value.
static_assert([] {
    for (size_t k = 0; k < kModelCount; ++k) {
        if (kModels[k].model != static_cast<FitModel>(k)) {
            return false;
        }
    }
    return true;
}());

// Every quantity of a model but the origin comes from one of its parameters (the unused ones
// name slot 0). The names are not looked at: sanitized builds take no address as constant.
constexpr bool QuantitiesFromTheirParameters() {
    for (const ModelEntry& entry : kModels) {
        if (entry.terms < 1 || entry.terms > kFitParameterSlots) {
            return false;
        }
        for (const QuantityEntry& q : entry.quantities) {
            if (q.from != QuantityFrom::Origin && (q.slot < 0 || q.slot >= entry.terms)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(QuantitiesFromTheirParameters());

constexpr const ModelEntry& ModelOf(FitModel model) {
    return kModels[static_cast<size_t>(model)];
}

// The named quantities of a model, in the box's order.
constexpr std::span<const QuantityEntry> QuantitiesOf(const ModelEntry& entry) {
    size_t count = 0;
    while (count < entry.quantities.size() && entry.quantities[count].name != nullptr) {
        ++count;
    }
    return std::span(entry.quantities).first(count);
}
