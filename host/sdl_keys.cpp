/*
 * Turns SDL key presses into PC keys by looking scancodes up in name tables and passing the name,
 * with a modifier prefix where one applies, to PcKeyByName. TranslateKeyDown tries the fixed keys,
 * the keypad digits, the keypad signs and then letters held with Alt or Ctrl; what is left yields
 * nothing here. SwallowsText tests the same modifiers and keypad tables, so a key added to a
 * keypad table changes both.
 */
#include "host/sdl_keys.h"

#include <array>
#include <string>

#include "base/keys.h"

namespace {

struct ScancodeName {
    SDL_Scancode scancode;
    const char* name;
};

// Keys whose meaning does not depend on NumLock; F-keys take the modifier in their name.
constexpr std::array<ScancodeName, 26> kFixedKeys{{
    {SDL_SCANCODE_ESCAPE, "Esc"},     {SDL_SCANCODE_RETURN, "Enter"},
    {SDL_SCANCODE_KP_ENTER, "Enter"}, {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_TAB, "Tab"},        {SDL_SCANCODE_UP, "Up"},
    {SDL_SCANCODE_DOWN, "Down"},      {SDL_SCANCODE_LEFT, "Left"},
    {SDL_SCANCODE_RIGHT, "Right"},    {SDL_SCANCODE_HOME, "Home"},
    {SDL_SCANCODE_END, "End"},        {SDL_SCANCODE_PAGEUP, "PgUp"},
    {SDL_SCANCODE_PAGEDOWN, "PgDn"},  {SDL_SCANCODE_INSERT, "Ins"},
    {SDL_SCANCODE_DELETE, "Del"},     {SDL_SCANCODE_F1, "F1"},
    {SDL_SCANCODE_F2, "F2"},          {SDL_SCANCODE_F3, "F3"},
    {SDL_SCANCODE_F4, "F4"},          {SDL_SCANCODE_F5, "F5"},
    {SDL_SCANCODE_F6, "F6"},          {SDL_SCANCODE_F7, "F7"},
    {SDL_SCANCODE_F8, "F8"},          {SDL_SCANCODE_F9, "F9"},
    {SDL_SCANCODE_F10, "F10"},        {SDL_SCANCODE_PRINTSCREEN, "PrintScreen"},
}};

// The keypad as with NumLock on; with it off the same keys report no character.
constexpr std::array<ScancodeName, 10> kKeypadDigits{{
    {SDL_SCANCODE_KP_0, "KP0"},
    {SDL_SCANCODE_KP_1, "KP1"},
    {SDL_SCANCODE_KP_2, "KP2"},
    {SDL_SCANCODE_KP_3, "KP3"},
    {SDL_SCANCODE_KP_4, "KP4"},
    {SDL_SCANCODE_KP_5, "KP5"},
    {SDL_SCANCODE_KP_6, "KP6"},
    {SDL_SCANCODE_KP_7, "KP7"},
    {SDL_SCANCODE_KP_8, "KP8"},
    {SDL_SCANCODE_KP_9, "KP9"},
}};
constexpr std::array<ScancodeName, 2> kKeypadSigns{{
    {SDL_SCANCODE_KP_PLUS, "KP+"},
    {SDL_SCANCODE_KP_MINUS, "KP-"},
}};

// A linear search; null means the scancode is not in this table, which lets TranslateKeyDown go on
// to the next.
template <size_t N>
const char* NameOf(const std::array<ScancodeName, N>& table, SDL_Scancode scancode) {
    for (const ScancodeName& entry : table) {
        if (entry.scancode == scancode) {
            return entry.name;
        }
    }
    return nullptr;
}

}  // namespace

bool AltHeld(Uint16 mod) {
    return (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0;
}

namespace {

// AltGr (mode) cancels Ctrl as it does Alt, so the character it types is not swallowed.
bool CtrlHeld(Uint16 mod) {
    return (mod & KMOD_CTRL) != 0 && (mod & KMOD_MODE) == 0;
}

// The BIOS gives Alt precedence over Ctrl, and Ctrl over Shift.
std::string ModifierPrefix(Uint16 mod) {
    if (AltHeld(mod)) {
        return "Alt+";
    }
    if (CtrlHeld(mod)) {
        return "Ctrl+";
    }
    return (mod & KMOD_SHIFT) != 0 ? "Shift+" : "";
}

}  // namespace

std::optional<PcKey> TranslateKeyDown(const SDL_Keysym& keysym) {
    if (const char* name = NameOf(kFixedKeys, keysym.scancode)) {
        // The second character tells F1 to F10 from a bare F. With Ctrl held, F5 becomes Ctrl+F5,
        // while Enter stays Enter.
        bool functionKey = name[0] == 'F' && name[1] != '\0';
        return PcKeyByName(functionKey ? ModifierPrefix(keysym.mod) + name : name);
    }
    if (const char* name = NameOf(kKeypadDigits, keysym.scancode)) {
        std::optional<PcKey> key = PcKeyByName(name);
        // Without NumLock just the character is replaced. The key is used unchecked, so
        // PcKeyByName must know every name in the digit table.
        if ((keysym.mod & KMOD_NUM) == 0) {
            key->charCode = kCharExtended;
        }
        return key;
    }
    if (const char* name = NameOf(kKeypadSigns, keysym.scancode)) {
        return PcKeyByName(name);
    }
    bool letter = keysym.scancode >= SDL_SCANCODE_A && keysym.scancode <= SDL_SCANCODE_Z;
    if (letter && (AltHeld(keysym.mod) || CtrlHeld(keysym.mod))) {
        // SDL numbers the letter scancodes in a row: C lies 2 past A, 'a' + 2 is 'c', and with
        // Ctrl held the name is Ctrl+c.
        char c = static_cast<char>('a' + (keysym.scancode - SDL_SCANCODE_A));
        return PcKeyByName(ModifierPrefix(keysym.mod) + c);
    }
    return std::nullopt;
}

bool SwallowsText(const SDL_Keysym& keysym) {
    return AltHeld(keysym.mod) || CtrlHeld(keysym.mod) ||
           NameOf(kKeypadDigits, keysym.scancode) != nullptr ||
           NameOf(kKeypadSigns, keysym.scancode) != nullptr;
}
