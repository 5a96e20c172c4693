#pragma once
// The quantities an axis can show, by the number ScanState stores for it, and their names.

#include <cstdint>

enum DisplayChannel : int16_t {
    kChannelNull = 0,
    kChannelIndex = 1,
    kChannelA = 2,
    kChannelB = 3,
    kChannelAMinusB = 4,
    kChannelAOverB = 5,
    kChannelDiscA = 6,
    kChannelDiscB = 7,
    kChannelDiscT = 8,
    kChannelGateA = 9,
    kChannelGateB = 10,
    kChannelPort1 = 11,
    kChannelPort2 = 12,
    kChannelCal = 13,
};

constexpr int kChannelCount = 14;
// Each name sits in a fixed slot ending at its first NUL, as list selection expects.
constexpr int kChannelNameStride = 8;
extern const char kChannelNames[kChannelCount][kChannelNameStride];
