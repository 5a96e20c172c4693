#pragma once
// The one-line input field: a blinking underscore at the pen, printable keys, Backspace, Enter
// to end and Esc to abandon (which sets the caller's cancel flag). QL785 runs it on its key
// reader with macros; the configuration program straight on the driver's queue.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "gfx/gfx.h"

enum class NumberStatus : int {
    Cancelled = 1,       // Esc; the value is unchanged
    NumberRead = 2,      // the value holds the number typed
    NothingTyped = 3,    // the first four characters are blank; the value is unchanged
    SemicolonTyped = 4,  // ";" typed first; the value is unchanged
};

constexpr int kNumberFieldLength = 20;

// What typing the first character does to what the field showed from an earlier entry.
enum class EarlierEntry { Blank, Keep };

struct FieldContext {
    Gfx& gfx;
    bool& cancel;                            // set by Esc, cleared when a field starts
    std::function<bool(GfxEvent&)> pollKey;  // one key without waiting; false when none
    EarlierEntry earlierEntry = EarlierEntry::Blank;
};

// Edits `buffer` (filled with blanks first) from the pen position until Enter or Esc; the pen is
// left after the last character typed.
void TextField(FieldContext& field, std::span<char> buffer);

// Reads a number typed into a 20-character field; a text that is not a number is erased with a
// beep and the field starts again at the same place.
NumberStatus NumberField(FieldContext& field, float& value);

// The blinking underscore at the pen, as the field and label typing show it.
struct UnderscoreCursor {
    bool shown = false;
    std::optional<uint16_t> lastChange;  // none yet: the first look shows the cursor

    // Toggles the underscore when `stamp` is 5 clock ticks or more from its last change.
    void Blink(Gfx& g, uint16_t stamp);
    // Removes the underscore if it is shown, as every key does before it acts.
    void Hide(Gfx& g);
};

// Moves the pen one character cell to the left.
void StepBack(Gfx& g);
// Draws or removes the underscore cursor at the pen; the pen stays where it is.
void ToggleCursor(Gfx& g);
