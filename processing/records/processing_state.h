#pragma once
// What trace processing remembers for the whole run.

#include <cstdint>

struct ProcessingState {
    int16_t smoothChoice = 0;  // the smoothing window picked last, preselected next time
};
