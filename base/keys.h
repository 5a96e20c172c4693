#pragma once
// PC keyboard scan codes and character codes the program decides on.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

enum ScanCode : uint8_t {
    kScanEsc = 1,
    kScanBackspace = 14,
    kScanTab = 15,
    kScanW = 17,
    kScanE = 18,
    kScanEnter = 28,
    kScanS = 31,
    kScanSpace = 57,
    kScanF1 = 59,  // F1..F10 are 59..68
    kScanF10 = 68,
    kScanHome = 71,
    kScanUp = 72,
    kScanPgUp = 73,
    kScanKpMinus = 74,
    kScanLeft = 75,
    kScanKp5 = 76,
    kScanRight = 77,
    kScanKpPlus = 78,
    kScanEnd = 79,
    kScanDown = 80,
    kScanPgDn = 81,
    kScanIns = 82,
    kScanDel = 83,
    kScanShiftF1 = 84,  // Shift+F1..F10 are 84..93
    kScanShiftF10 = 93,
    kScanCtrlF1 = 94,  // Ctrl+F1..F10 are 94..103
    kScanCtrlF10 = 103,
    kScanAltF1 = 104,  // Alt+F1..F10 are 104..113
    kScanAltF10 = 113,
    // PrintScreen: the code the BIOS keeps for Ctrl+PrtSc, the one form of the key that ever
    // reached the keyboard buffer.
    kScanPrintScreen = 114,
};

enum CharCode : uint8_t {
    kCharExtended = 0,
    kCharBackspace = 8,
    kCharTab = 9,
    kCharEnter = 13,
    kCharEsc = 27,
};

constexpr uint8_t FunctionKeyScan(int n) {
    return static_cast<uint8_t>(kScanF1 + n - 1);
}

// What the function keys F1..F8 of a menu do, indexed by key: F1 is entry 0.
template <class Entry>
using FunctionKeyTable = std::array<Entry, 8>;

// The entry of F1..F8 in a FunctionKeyTable; nothing for every other key.
constexpr std::optional<size_t> FunctionKeyEntry(uint8_t scan) {
    if (scan < kScanF1 || scan >= kScanF1 + 8) {
        return std::nullopt;
    }
    return static_cast<size_t>(scan - kScanF1);
}
