#pragma once
// The keys of a PC keyboard as the BIOS reports them: a character code (0 for extended keys)
// and a scan code. Key names are those of the key script; characters map to the key that
// types them on a US layout.

#include <cstdint>
#include <optional>
#include <string_view>

struct PcKey {
    uint8_t charCode = 0;
    uint8_t scanCode = 0;
    bool operator==(const PcKey&) const = default;
};

// A key by name: "F1", "Shift+F2", "Ctrl+F1", "Alt+F10", "Esc", "Enter", "KP5", "KP+",
// "PrintScreen", "a",
// "A", "7", "Alt+S", "Ctrl+C", "Shift+q". Names of more than one character and the modifiers
// ignore case; a single character keeps it.
std::optional<PcKey> PcKeyByName(std::string_view name);

// The key that types a printable ASCII character (32 to 126) on a US keyboard.
std::optional<PcKey> PcKeyOfChar(char c);
