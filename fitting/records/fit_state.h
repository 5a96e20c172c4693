#pragma once
// The current curve fit; while active it is redrawn with the traces.

#include <cstdint>

struct FitState {
    bool fitActive = false;
    int16_t fitAxis = 1;
};
