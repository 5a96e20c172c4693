#pragma once
// The pieces of text that the value lines of the setup screens and the settings summary share:
// labelled numbers in their fixed formats, and the level and gate parts of discriminators, ports
// and gates. Everything is drawn at the pen, from left to right.

#include <array>

#include "frame/state/program.h"

// The number formats; each ends in the NUL that ends the text drawn.
inline constexpr char kPresetFormat[] = "(1p,e7.0,a1)";  // presets and the dwell time
inline constexpr char kPointsFormat[] = "(f8.0,a1)";     // scan points, point and scan numbers
inline constexpr char kShortFormat[] = "(1p,g9.2,a1)";   // trigger level, gate times
inline constexpr char kLevelFormat[] = "(1p,g10.3,a1)";  // discriminator and port levels

// Where each number of a line can be typed over: the pen x just after its label.
using EntryColumns = std::array<int16_t, kEntryColumns>;

// Moves the pen `pixels` to the right.
void Gap(Program& p, int pixels);
// The label, then the value in `format`; returns the pen x between the two.
int16_t DrawLabelledNumber(Program& p, const char* label, float value, const char* format);
// A mode text, in inverse when the mode is a scanning one; nothing for a null text.
void DrawModeText(Program& p, const char* text, bool scanning);

// "Fixed" or "Scanning", then "Level= " and the level, and only when scanning "Inc = " and the
// step. Records the entry columns of numbers 1 and 2.
void DrawLevelPart(Program& p, EntryColumns& columns, int16_t mode, float level, float step);
// "Mode = " and "CW", "Fixed" or "Scanning"; unless CW the delay and width, and when scanning the
// delay step. Records the entry columns of numbers 1 to 3.
void DrawGatePart(Program& p, EntryColumns& columns, int gate);
