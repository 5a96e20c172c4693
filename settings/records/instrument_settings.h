#pragma once
// The program's copy of every counter setting the user can change. Settings files store it as
// its 130-byte little-endian encoding.

#include <array>
#include <cstdint>
#include <span>

constexpr size_t kInstrumentSettingsSize = 130;

enum Discriminator { kDiscA = 0, kDiscB = 1, kDiscT = 2 };
enum GateIndex { kGateA = 0, kGateB = 1 };

struct InstrumentSettings {
    int16_t setupScreen = 0;  // 1 Mode, 2 Lvls, 3 Gates
    int16_t setupRow = 0;
    int16_t listSelector = 0;  // 1 first option list of a row, 2 the second
    int16_t countMode = 0;
    int16_t sourceA = 0;
    int16_t sourceB = 0;  // list index; the wire value is index + 1
    float presetB = 0;
    int16_t sourceT = 0;  // list index; wire values 0, 2, 3
    float presetT = 0;
    int16_t scanPoints = 0;
    float scanPointsReal = 0;
    int16_t scanEndAction = 0;
    float dwellTime = 0;  // 0: external dwell
    int16_t analogSource = 0;
    int16_t analogRange = 0;
    int16_t displayMode = 0;
    int16_t triggerSlope = 0;
    float triggerLevel = 0;
    std::array<int16_t, 3> discSlope{};  // A, B, T
    std::array<int16_t, 3> discMode{};
    std::array<float, 3> discLevel{};
    std::array<float, 3> discStep{};
    std::array<int16_t, 2> portMode{};  // ports 1, 2
    std::array<float, 2> portLevel{};
    std::array<float, 2> portStep{};
    std::array<int16_t, 2> gateMode{};  // gates A, B
    std::array<float, 2> gateDelay{};
    std::array<float, 2> gateWidth{};
    std::array<float, 2> gateDelayStep{};

    bool operator==(const InstrumentSettings&) const = default;
};

std::array<uint8_t, kInstrumentSettingsSize> EncodeInstrumentSettings(const InstrumentSettings& s);
InstrumentSettings DecodeInstrumentSettings(
    std::span<const uint8_t, kInstrumentSettingsSize> bytes);
