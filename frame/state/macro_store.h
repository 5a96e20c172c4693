#pragma once
// Keyboard macros: five slots of 200 recorded keys (stored in settings files as one 4010-byte
// block) and the state of the recorder.

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kMacroSlots = 5;
constexpr int kMacroKeys = 200;
constexpr size_t kMacroStoreSize = 4010;

struct MacroStore {
    // Slot s (1..5), position p (1..200) lives at index (s - 1) * 200 + (p - 1).
    std::array<uint16_t, kMacroSlots * kMacroKeys> keyWords{};
    std::array<uint16_t, kMacroSlots * kMacroKeys> stamps{};
    std::array<int16_t, kMacroSlots> lengths{};

    bool operator==(const MacroStore&) const = default;
};

struct MacroRecorder {
    bool recording = false;
    int16_t slot = 1;
    int16_t position = 1;
};
