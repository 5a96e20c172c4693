#pragma once
// The one-line input field on the prompt line: a blinking underscore, printable keys, Backspace,
// Enter to end and Esc to abandon (which sets the program's cancel flag).

#include <span>

#include "frame/state/program.h"

// Where the field takes its keys from: the program's key reader with its macros, or straight
// from the driver's queue, as the configuration program does (which also leaves what the field
// showed before in place until it is typed over).
enum class FieldKeys { Macros, Direct };

enum class NumberStatus : int {
    Cancelled = 1,       // Esc; the value is unchanged
    NumberRead = 2,      // the value holds the number typed
    NothingTyped = 3,    // the first four characters are blank; the value is unchanged
    SemicolonTyped = 4,  // ";" typed first; the value is unchanged
};

constexpr int kNumberFieldLength = 20;

// Edits `buffer` (filled with blanks first) from the pen position until Enter or Esc; the pen is
// left after the last character typed.
void TextField(Program& p, std::span<char> buffer, FieldKeys keys = FieldKeys::Macros);

// Reads a number typed into a 20-character field; a text that is not a number is erased and the
// field starts again at the same place.
NumberStatus NumberField(Program& p, float& value, FieldKeys keys = FieldKeys::Macros);

// Moves the pen one character cell to the left.
void StepBack(Program& p);
// Draws or removes the underscore cursor at the pen; the pen stays where it is.
void ToggleCursor(Program& p);
// " Invalid! " on the prompt line with a beep, shown for a second.
void ShowInvalid(Program& p);
