/*
 * Keeps the counter's settings in one constant table and fits requested numbers to it. FindSetting
 * turns a mnemonic into its entry, and ConstrainSetting uses that entry's kind, limits and allowed
 * values to settle the number. The table never changes, so pointers and spans into it stay valid
 * for the whole run.
 */
#include "sim/setting_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "sim/value_text.h"

namespace {

// Counter B takes Input 1 or Input 2; counter T the 10 MHz clock, Input 2 or the Trigger.
constexpr std::array<int, 2> kSourcesB = {1, 2};
// 1 is missing here, so limits of 0 to 3 alone would let it through.
constexpr std::array<int, 3> kSourcesT = {0, 2, 3};

// The minimum is fixed at 0; integer settings that start at 1 or need a list of values are written
// out in the table.
constexpr SettingEntry Int(std::string_view mnemonic, int maximum, int initial) {
    return {mnemonic,
            SettingKind::Integer,
            0,
            static_cast<double>(maximum),
            static_cast<double>(initial),
            {}};
}
constexpr SettingEntry Real(std::string_view mnemonic, double minimum, double maximum,
                            double initial) {
    return {mnemonic, SettingKind::Real, minimum, maximum, initial, {}};
}

// Levels in volts, times in seconds, presets in counts.
constexpr double kLevel = 2.0;       // discriminator and trigger levels
constexpr double kPortLevel = 10.0;  // output ports
constexpr double kMaxGateTime = 1e-3;
constexpr double kMinGateWidth = 5e-9;
constexpr double kMaxPreset = 1e9;
constexpr double kMaxDwell = 60.0;

constexpr std::array kSettings = {
    Int("CM", 3, 0),
    Int("CI0", 1, 1),
    SettingEntry{"CI1", SettingKind::Integer, 1, 2, 2, kSourcesB},
    SettingEntry{"CI2", SettingKind::Integer, 0, 3, 0, kSourcesT},
    SettingEntry{"NP", SettingKind::Integer, 1, 2000, 100, {}},
    Int("NE", 1, 0),
    Int("AS", 3, 0),
    Int("AM", 7, 0),
    Int("SD", 1, 0),
    Int("TS", 1, 0),
    Int("DS0", 1, 0),
    Int("DS1", 1, 0),
    Int("DS2", 1, 0),
    Int("DM0", 1, 0),
    Int("DM1", 1, 0),
    Int("DM2", 1, 0),
    Int("PM1", 1, 0),
    Int("PM2", 1, 0),
    Int("GM0", 2, 1),
    Int("GM1", 2, 0),
    Real("CP1", 1, kMaxPreset, 1e3),
    Real("CP2", 1, kMaxPreset, 1e6),
    Real("DT", 0, kMaxDwell, 2e-3),
    Real("TL", -kLevel, kLevel, 0.5),
    Real("DY0", -kLevel, kLevel, 5e-3),
    Real("DY1", -kLevel, kLevel, 0),
    Real("DY2", -kLevel, kLevel, 0),
    Real("DL0", -kLevel, kLevel, 0.05),
    Real("DL1", -kLevel, kLevel, 0.1),
    Real("DL2", -kLevel, kLevel, 0.1),
    Real("PY1", -kPortLevel, kPortLevel, 0.01),
    Real("PY2", -kPortLevel, kPortLevel, 0),
    Real("PL1", -kPortLevel, kPortLevel, 0.5),
    Real("PL2", -kPortLevel, kPortLevel, 0),
    Real("GD0", 0, kMaxGateTime, 0),
    Real("GD1", 0, kMaxGateTime, 0),
    Real("GW0", kMinGateWidth, kMaxGateTime, 5e-7),
    Real("GW1", kMinGateWidth, kMaxGateTime, 5e-7),
    Real("GY0", -kMaxGateTime, kMaxGateTime, 1e-7),
    Real("GY1", -kMaxGateTime, kMaxGateTime, 0),
};

// The list must not be empty. On a tie the earlier candidate stays: for CI2, 1 is as far from 0 as
// from 2 and gives 0.
double NearestAllowed(std::span<const int> allowed, double value) {
    double best = allowed.front();
    for (int candidate : allowed) {
        if (std::abs(candidate - value) < std::abs(best - value)) {
            best = candidate;
        }
    }
    return best;
}

}  // namespace

std::span<const SettingEntry> AllSettings() {
    return kSettings;
}

// The match is exact and includes the channel digit, so "CI1" is found but "CI" gives null.
const SettingEntry* FindSetting(std::string_view mnemonic) {
    for (const SettingEntry& entry : kSettings) {
        if (entry.mnemonic == mnemonic) {
            return &entry;
        }
    }
    return nullptr;
}

double ConstrainSetting(const SettingEntry& entry, double value) {
    // NaN has to go first, since its comparisons are all false and the clamp would return it
    // unchanged.
    if (std::isnan(value)) {
        return entry.initial;
    }
    double held =
        entry.kind == SettingKind::Real ? RoundToSignificant(value, 3) : std::round(value);
    // A list takes the place of the limits: 7 for CI2 gives 3, the nearest entry.
    if (!entry.allowed.empty()) {
        return NearestAllowed(entry.allowed, held);
    }
    // Clamping after rounding keeps the result within the limits: 0.4 for NP rounds to 0, then
    // becomes 1.
    return std::clamp(held, entry.minimum, entry.maximum);
}
