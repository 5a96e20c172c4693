#pragma once
// What a key press in an SDL window reports as a PC keyboard would: the keys that are not typed
// as text by their scancode and modifiers, with Alt and Ctrl as the BIOS sees them.

#include <SDL.h>

#include <optional>

#include "host/pc_keys.h"

// Alt held without AltGr (mode), which types characters instead.
bool AltHeld(Uint16 mod);

// The key a key press reports, for the keys that are not typed as text.
std::optional<PcKey> TranslateKeyDown(const SDL_Keysym& keysym);

// The text event that follows a key press repeats what the key press already reported (the
// keypad) or must not type (Alt and Ctrl combinations).
bool SwallowsText(const SDL_Keysym& keysym);
