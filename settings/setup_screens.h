#pragma once
// The counter's setup screens Mode, Lvls and Gates: a box of rows, the highlighted row's value
// on the prompt line, and Enter to edit the row's option lists and numbers, each change sent to
// the counter and verified at once.

#include "frame/state/program.h"

enum SetupScreenNumber : int16_t { kModeScreen = 1, kLevelsScreen = 2, kGatesScreen = 3 };

// "F1: Mode  F2: Lvls  F3: Gates" until Esc; any other key draws the menu again.
void SetupScreensMenu(Program& p);
// One screen's box, opened from the label of its key, until Esc.
void SetupScreen(Program& p, int screen);

// The value line of `row` on the screen p.settings.setupScreen, on the prompt line; records the
// entry column of each number.
void ShowValueLine(Program& p, int row);
// Edits row p.settings.setupRow of that screen, step by step until the row is done or Esc.
void EditRow(Program& p);
