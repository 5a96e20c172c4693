#pragma once
// What the window's title needs between the looks the main loop takes at it: when it is looked
// at next, the text last handed to the host, and the pace of the running scan measured on the
// program's tick clock.

#include <cstdint>
#include <string>

// The window's title while no scan runs: the program's name alone.
constexpr char kIdleTitle[] = "QL785";

// Points collected over the time the scan was seen running, paused stretches left out.
struct ScanPace {
    bool running = false;  // the last look saw the scan running and not paused
    uint32_t lastTick = 0;
    int32_t lastDone = 0;  // points of the whole acquisition done at the last look
    uint32_t ticks = 0;    // running time measured
    int32_t points = 0;    // points collected in that time
};

struct TitleState {
    uint32_t nextLook = 0;  // the tick from which the title is looked at again
    std::string shown = kIdleTitle;
    ScanPace pace;
};
