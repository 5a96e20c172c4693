/*
 * Maps command numbers to mnemonics, comma flags and the settings fields they stand for. A caller
 * looks up a command by number and passes its settings record to the entry's field function, which
 * returns a reference, so one entry serves both reading and writing the field. The position in a
 * table is the command number, so inserting or moving a row renumbers the commands after it and
 * would leave the named numbers in the header pointing at other rows. The last integer entry has a
 * null field function, which must not be called.
 */
#include "settings/records/command_tables.h"

#include <stdexcept>
#include <string>

namespace {

template <typename Table>
const typename Table::value_type& Entry(const Table& table, int number, const char* name) {
    // Checked before the subtraction below, since 0 - 1 turned into size_t would be a huge index.
    if (number < 1 || number > static_cast<int>(table.size())) {
        throw std::logic_error(std::string(name) + " has no command " + std::to_string(number));
    }
    // Number 1 is element 0; in the integer table number 21 is element 20, and 22 has already
    // thrown.
    return table[static_cast<size_t>(number - 1)];
}

}  // namespace

// clang-format off
const std::array<IntegerCommand, kIntegerCommandCount> IntegerCommandTable{{
    {"CM", CommaFlag::NoComma, [](auto& s) -> auto& { return s.countMode; }},
    {"CI0", CommaFlag::Comma, [](auto& s) -> auto& { return s.sourceA; }},
    {"CI1", CommaFlag::Comma, [](auto& s) -> auto& { return s.sourceB; }},
    {"CI2", CommaFlag::Comma, [](auto& s) -> auto& { return s.sourceT; }},
    {"NP", CommaFlag::NoComma, [](auto& s) -> auto& { return s.scanPoints; }},
    {"NE", CommaFlag::NoComma, [](auto& s) -> auto& { return s.scanEndAction; }},
    {"AS", CommaFlag::NoComma, [](auto& s) -> auto& { return s.analogSource; }},
    {"AM", CommaFlag::NoComma, [](auto& s) -> auto& { return s.analogRange; }},
    {"SD", CommaFlag::NoComma, [](auto& s) -> auto& { return s.displayMode; }},
    {"TS", CommaFlag::NoComma, [](auto& s) -> auto& { return s.triggerSlope; }},
    {"DS0", CommaFlag::Comma, [](auto& s) -> auto& { return s.discSlope[kDiscA]; }},
    {"DS1", CommaFlag::Comma, [](auto& s) -> auto& { return s.discSlope[kDiscB]; }},
    {"DS2", CommaFlag::Comma, [](auto& s) -> auto& { return s.discSlope[kDiscT]; }},
    {"DM0", CommaFlag::Comma, [](auto& s) -> auto& { return s.discMode[kDiscA]; }},
    {"DM1", CommaFlag::Comma, [](auto& s) -> auto& { return s.discMode[kDiscB]; }},
    {"DM2", CommaFlag::Comma, [](auto& s) -> auto& { return s.discMode[kDiscT]; }},
    {"PM1", CommaFlag::Comma, [](auto& s) -> auto& { return s.portMode[0]; }},
    {"PM2", CommaFlag::Comma, [](auto& s) -> auto& { return s.portMode[1]; }},
    {"GM0", CommaFlag::Comma, [](auto& s) -> auto& { return s.gateMode[kGateA]; }},
    {"GM1", CommaFlag::Comma, [](auto& s) -> auto& { return s.gateMode[kGateB]; }},
    {"SS0", CommaFlag::NoComma, nullptr},
}};

// Each lambda turns into a plain function pointer returning float&, so a row naming an int16_t
// field does not compile. Port digits start at 1 but index from 0, so PL1 is portLevel[0], while
// gate and discriminator digits start at 0. A surplus row fails to compile, but a row too few
// leaves an empty entry at the end with a null field, so kRealCommandCount must change along with
// the rows.
const std::array<RealCommand, kRealCommandCount> RealCommandTable{{
    {"CP1", CommaFlag::Comma, [](auto& s) -> auto& { return s.presetB; }},
    {"CP2", CommaFlag::Comma, [](auto& s) -> auto& { return s.presetT; }},
    {"DT", CommaFlag::NoComma, [](auto& s) -> auto& { return s.dwellTime; }},
    {"TL", CommaFlag::NoComma, [](auto& s) -> auto& { return s.triggerLevel; }},
    {"DY0", CommaFlag::Comma, [](auto& s) -> auto& { return s.discStep[kDiscA]; }},
    {"DY1", CommaFlag::Comma, [](auto& s) -> auto& { return s.discStep[kDiscB]; }},
    {"DY2", CommaFlag::Comma, [](auto& s) -> auto& { return s.discStep[kDiscT]; }},
    {"DL0", CommaFlag::Comma, [](auto& s) -> auto& { return s.discLevel[kDiscA]; }},
    {"DL1", CommaFlag::Comma, [](auto& s) -> auto& { return s.discLevel[kDiscB]; }},
    {"DL2", CommaFlag::Comma, [](auto& s) -> auto& { return s.discLevel[kDiscT]; }},
    {"PY1", CommaFlag::Comma, [](auto& s) -> auto& { return s.portStep[0]; }},
    {"PY2", CommaFlag::Comma, [](auto& s) -> auto& { return s.portStep[1]; }},
    {"PL1", CommaFlag::Comma, [](auto& s) -> auto& { return s.portLevel[0]; }},
    {"PL2", CommaFlag::Comma, [](auto& s) -> auto& { return s.portLevel[1]; }},
    {"GD0", CommaFlag::Comma, [](auto& s) -> auto& { return s.gateDelay[kGateA]; }},
    {"GD1", CommaFlag::Comma, [](auto& s) -> auto& { return s.gateDelay[kGateB]; }},
    {"GW0", CommaFlag::Comma, [](auto& s) -> auto& { return s.gateWidth[kGateA]; }},
    {"GW1", CommaFlag::Comma, [](auto& s) -> auto& { return s.gateWidth[kGateB]; }},
    {"GY0", CommaFlag::Comma, [](auto& s) -> auto& { return s.gateDelayStep[kGateA]; }},
    {"GY1", CommaFlag::Comma, [](auto& s) -> auto& { return s.gateDelayStep[kGateB]; }},
}};
// clang-format on

const IntegerCommand& IntegerCommandAt(int number) {
    // The reference is to the constant table itself, so it stays valid after the call. The name
    // serves only the error text.
    return Entry(IntegerCommandTable, number, "the integer command table");
}

// Real commands have their own numbering from 1 to 20: number 3 is DT here, but CI1 in the integer
// table.
const RealCommand& RealCommandAt(int number) {
    return Entry(RealCommandTable, number, "the real command table");
}
