#pragma once
// The weightings a fit can take, in the order W steps through them: each one's name and what it
// is good for, said where it is chosen (the box beside the model list, CALC:FIT:WEIG:DESC?).
// A weighting is added by a value of FitWeighting, an entry here and its case in the engine's
// weights.

#include <array>
#include <span>

#include "fitting/records/fit_state.h"

// The rows of what a weighting is good for, under its name in the box beside the model list:
// each at most kWeightingHintChars characters.
constexpr int kWeightingHintRows = 3;
constexpr int kWeightingHintChars = 29;

struct WeightingEntry {
    FitWeighting weighting;
    const char* name;        // as the box and CALC:FIT:WEIG? show it
    const char* remoteWord;  // CALC:FIT:WEIG's, its short form in capitals
    std::array<const char*, kWeightingHintRows> hint;
    const char* advice;  // the same told in full, for clients
};

std::span<const WeightingEntry> Weightings();
const WeightingEntry& WeightingOf(FitWeighting weighting);

// The weighting after `weighting` in the order of the entries, the first after the last.
FitWeighting NextWeighting(FitWeighting weighting);
