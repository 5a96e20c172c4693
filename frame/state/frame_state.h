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
    // What the command of the key being acted on has open ("the Disk menu"); null between keys.
    const char* openCommand = nullptr;
    // False for a service driven by its command server alone (no key script): nothing waits for
    // a key that cannot come.
    bool keyboard = true;
    // The host's errand runs from the main loop itself, between keys, not inside a wait.
    bool errandAtMainLoop = false;

    static std::array<char, 30> InitialDataPath() {
        std::array<char, 30> path;
        path.fill(' ');
        path[0] = 'c';
        path[1] = ':';
        return path;
    }
};
