#pragma once
// The counter's settings vocabulary: one table of integer settings and one of real settings.
// Commands are numbered from 1; the numbering is also the order in which all settings are read
// and sent.

#include <array>
#include <cstdint>
#include <string_view>

#include "settings/records/instrument_settings.h"

// Whether the value of a setting command is preceded by a comma on the wire.
enum class CommaFlag { NoComma, Comma };

struct IntegerCommand {
    std::string_view mnemonic;
    CommaFlag comma;
    // The field the command sets; null for the settings-changed status, which has no field.
    int16_t& (*field)(InstrumentSettings&);
};

struct RealCommand {
    std::string_view mnemonic;
    CommaFlag comma;
    float& (*field)(InstrumentSettings&);
};

constexpr int kIntegerCommandCount = 21;
constexpr int kRealCommandCount = 20;
// Commands 1 to 20 of the integer table are settings; 21 is the status query only.
constexpr int kIntegerSettingCount = 20;

// Integer command numbers that other code refers to by name.
constexpr int kSourceBCommand = 3;
constexpr int kSourceTCommand = 4;
constexpr int kScanPointsCommand = 5;
constexpr int kScanEndCommand = 6;
constexpr int kSettingsStatusCommand = 21;

// Entry n - 1 is command n.
extern const std::array<IntegerCommand, kIntegerCommandCount> IntegerCommandTable;
extern const std::array<RealCommand, kRealCommandCount> RealCommandTable;

// Command `number` (from 1); a number outside the table is a fault of the program and throws
// std::logic_error.
const IntegerCommand& IntegerCommandAt(int number);
const RealCommand& RealCommandAt(int number);
