/*
 * Translates key names and characters into pairs of character code and scan code. PcKeyByName
 * splits off a modifier, then tries function keys, single characters and the table of named keys,
 * in that order. PcKeyOfChar searches the keyboard rows and also supplies the scan code for
 * letters under a modifier. The tables are constant and no state is kept; an empty result means
 * that there is no such key.
 */
#include "host/pc_keys.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/keys.h"

namespace {

// Consecutive scan codes of a US keyboard row and the characters they type, without and with
// Shift.
struct KeyRow {
    // The scan code of the character at index 0; the others follow by position, so `plain` and
    // `shifted` must line up character by character.
    uint8_t firstScan;
    std::string_view plain;
    std::string_view shifted;
};
// The last letter row begins with the backslash because its code, 43, comes just before that of z,
// 44.
constexpr std::array<KeyRow, 5> kRows{{
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {kScanSpace, " ", " "},
}};

struct NamedKey {
    std::string_view name;
    PcKey key;
};
// A keypad digit differs from the key it shares a scan code with only in the character code: KP8
// has '8' where Up has kCharExtended.
constexpr std::array<NamedKey, 28> kNamedKeys{{
    {"Esc", {kCharEsc, kScanEsc}},
    {"Enter", {kCharEnter, kScanEnter}},
    {"Backspace", {kCharBackspace, kScanBackspace}},
    {"Tab", {kCharTab, kScanTab}},
    {"Space", {' ', kScanSpace}},
    {"Up", {kCharExtended, kScanUp}},
    {"Down", {kCharExtended, kScanDown}},
    {"Left", {kCharExtended, kScanLeft}},
    {"Right", {kCharExtended, kScanRight}},
    {"Home", {kCharExtended, kScanHome}},
    {"End", {kCharExtended, kScanEnd}},
    {"PgUp", {kCharExtended, kScanPgUp}},
    {"PgDn", {kCharExtended, kScanPgDn}},
    {"Ins", {kCharExtended, kScanIns}},
    {"Del", {kCharExtended, kScanDel}},
    {"PrintScreen", {kCharExtended, kScanPrintScreen}},
    // The keypad with NumLock on: digits, with the scan codes of the keys they sit on.
    {"KP0", {'0', kScanIns}},
    {"KP1", {'1', kScanEnd}},
    {"KP2", {'2', kScanDown}},
    {"KP3", {'3', kScanPgDn}},
    {"KP4", {'4', kScanLeft}},
    {"KP5", {'5', kScanKp5}},
    {"KP6", {'6', kScanRight}},
    {"KP7", {'7', kScanHome}},
    {"KP8", {'8', kScanUp}},
    {"KP9", {'9', kScanPgUp}},
    {"KP+", {'+', kScanKpPlus}},
    {"KP-", {'-', kScanKpMinus}},
}};

// The order matters: the values index kFunctionKeyBase.
enum class Modifier { None, Shift, Ctrl, Alt };

// The first scan code of F1..F10 under each modifier.
constexpr std::array<uint8_t, 4> kFunctionKeyBase{kScanF1, kScanShiftF1, kScanCtrlF1, kScanAltF1};

bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // The casts keep characters above 127 from reaching tolower as negative values, for which
        // its behaviour is undefined.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Splits "Shift+F2" into the modifier and "F2"; names without a known modifier stay whole.
Modifier SplitModifier(std::string_view& name) {
    constexpr std::array<std::pair<std::string_view, Modifier>, 3> kModifiers{{
        {"Shift", Modifier::Shift},
        {"Ctrl", Modifier::Ctrl},
        {"Alt", Modifier::Alt},
    }};
    size_t plus = name.find('+');
    if (plus == std::string_view::npos) {
        return Modifier::None;
    }
    // In "KP+" the part before the plus is no modifier, so the name stays whole and is found in
    // kNamedKeys; a lone "+" stays whole too.
    for (const auto& [prefix, modifier] : kModifiers) {
        if (SameName(name.substr(0, plus), prefix)) {
            name.remove_prefix(plus + 1);
            return modifier;
        }
    }
    return Modifier::None;
}

std::optional<PcKey> FunctionKey(std::string_view name, Modifier modifier) {
    if (name.size() < 2 || name.size() > 3 ||
        std::tolower(static_cast<unsigned char>(name[0])) != 'f') {
        return std::nullopt;
    }
    int n = 0;
    for (char c : name.substr(1)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        n = n * 10 + (c - '0');
    }
    // Refuses F0, F11 and above, and a leading zero as in F01.
    if (n < 1 || n > 10 || name[1] == '0') {
        return std::nullopt;
    }
    auto base = kFunctionKeyBase[static_cast<size_t>(modifier)];
    // Counts on the ten codes of each modifier being consecutive: Shift+F2 is kScanShiftF1 + 1.
    return PcKey{kCharExtended, static_cast<uint8_t>(base + n - 1)};
}

// A single character: itself without a modifier; with one, only letters.
std::optional<PcKey> SingleCharacterKey(char c, Modifier modifier) {
    if (modifier == Modifier::None) {
        return PcKeyOfChar(c);
    }
    if (!std::isalpha(static_cast<unsigned char>(c))) {
        return std::nullopt;
    }
    auto lower = static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(c)));
    // The rows hold every letter from a to z, so the lookup has a value to dereference.
    uint8_t scan = PcKeyOfChar(static_cast<char>(lower))->scanCode;
    switch (modifier) {
        case Modifier::Shift:
            return PcKey{static_cast<uint8_t>(std::toupper(lower)), scan};
        case Modifier::Ctrl:
            // Keeps the low five bits: Ctrl+C turns 'c', 0x63, into 3.
            return PcKey{static_cast<uint8_t>(lower & 0x1F), scan};
        case Modifier::Alt:
        case Modifier::None:
            break;
    }
    return PcKey{kCharExtended, scan};
}

}  // namespace

std::optional<PcKey> PcKeyOfChar(char c) {
    for (const KeyRow& row : kRows) {
        for (std::string_view keys : {row.plain, row.shifted}) {
            size_t at = keys.find(c);
            if (at != std::string_view::npos) {
                // Shift shows only in the character code: 'a' and 'A' both get scan code 30. For
                // '%', at index 4 of the first row, it is 2 + 4 = 6.
                return PcKey{static_cast<uint8_t>(c), static_cast<uint8_t>(row.firstScan + at)};
            }
        }
    }
    return std::nullopt;
}

std::optional<PcKey> PcKeyByName(std::string_view name) {
    Modifier modifier = SplitModifier(name);
    if (auto key = FunctionKey(name, modifier)) {
        return key;
    }
    if (name.size() == 1) {
        return SingleCharacterKey(name[0], modifier);
    }
    // Named keys take no modifier, so "Ctrl+Home" is refused.
    if (modifier != Modifier::None) {
        return std::nullopt;
    }
    for (const NamedKey& named : kNamedKeys) {
        if (SameName(name, named.name)) {
            return named.key;
        }
    }
    return std::nullopt;
}
