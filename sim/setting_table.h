#pragma once
// The counter's settings: every mnemonic of its integer and real command tables, with the range
// the counter accepts and the value it holds after power-on.

#include <span>
#include <string_view>

enum class SettingKind { Integer, Real };

struct SettingEntry {
    std::string_view mnemonic;  // upper case, "CM" or digit-suffixed "CI1"
    SettingKind kind;
    double minimum;
    double maximum;
    double initial;
    // Integer settings whose valid values have gaps (the input sources); empty: every integer
    // from minimum to maximum.
    std::span<const int> allowed;
};

std::span<const SettingEntry> AllSettings();
// Nothing when the mnemonic names no setting.
const SettingEntry* FindSetting(std::string_view mnemonic);

// The value the counter holds when asked to take `value`: reals rounded to 3 significant digits,
// integers to the nearest integer, then the nearest valid value (ties go to the lower one).
double ConstrainSetting(const SettingEntry& entry, double value);
