#pragma once
// The input field as QL785 uses it, on the prompt line with the program's cancel flag.

#include <span>

#include "common/text_field.h"
#include "frame/state/program.h"

// Where the field takes its keys from: the program's key reader with its macros, or straight
// from the driver's queue, as the configuration program does (which also leaves what the field
// showed before in place until it is typed over).
enum class FieldKeys { Macros, Direct };

// Edits `buffer` (filled with blanks first) from the pen position until Enter or Esc; the pen is
// left after the last character typed.
void TextField(Program& p, std::span<char> buffer, FieldKeys keys = FieldKeys::Macros);

// Reads a number typed into a 20-character field; a text that is not a number is erased and the
// field starts again at the same place.
NumberStatus NumberField(Program& p, float& value, FieldKeys keys = FieldKeys::Macros);

// " Invalid! " on the prompt line with a beep, shown for a second.
void ShowInvalid(Program& p);
