#pragma once
// What trace processing remembers for the whole run.

#include <array>
#include <cstdint>

#include "display/records/count_mix.h"

// What the last change by Calc or smoothing left in a vertical axis' trace: counts of a mix, or
// (counts false) something that is not counts. It stands as long as the trace holds the values
// that change left (the same points, the same hash of their values); a trace computed from its
// channel since, or loaded, is judged by its channel again.
struct TraceChange {
    bool changed = false;
    bool counts = false;
    CountMix mix;
    int points = 0;
    uint64_t valuesHash = 0;
};

struct ProcessingState {
    int16_t smoothChoice = 0;  // the smoothing window picked last, preselected next time
    std::array<TraceChange, 3> traceChange{};  // by axis: [1] left, [2] right; [0] unused
};
