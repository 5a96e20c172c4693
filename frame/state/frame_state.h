#pragma once
// The frame's own program-wide state.

#include <array>
#include <cstdint>

#include "base/dos_names.h"

struct FrameState {
    int16_t menuPage = 1;
    int16_t statusPollCount = 0;
    std::array<char, 30> dataPath = InitialDataPath();
    bool secondPageAvailable = false;
    bool layoutScaled = false;
    bool summaryShown = false;  // the settings summary is on the screen, waiting for its key
    DriveMap drives;            // where drive letters of file names lie (--drive)

    static std::array<char, 30> InitialDataPath() {
        std::array<char, 30> path;
        path.fill(' ');
        path[0] = 'c';
        path[1] = ':';
        return path;
    }
};
