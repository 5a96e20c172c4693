#pragma once
// Label mode: free text typed anywhere on the screen. Labels are only pixels: nothing keeps or
// redraws them, and whatever later erases their area removes them.

#include <string_view>

#include "frame/state/program.h"

// Until Esc: characters are drawn at the pen, which starts ten cells right and ten lines down
// and moves a cell or a line with the keypad keys; Backspace blanks the cell to the left. Esc
// erases the menu strip and the band above the plot (labels typed there go) and redraws the
// traces (labels inside the plot go); labels beside and below the plot stay.
void LabelMode(Program& p);

// The screen in character cells: how many columns and rows of the font fit on it.
struct LabelCells {
    int columns;
    int rows;
};
LabelCells ScreenCells(Program& p);

// A label typed as label mode types it, without entering the mode: the pen placed at the cell
// (column, row), counted from the screen's top left as label mode's starting cell (10, 10) is,
// and the characters drawn from there in the current pen colour.
void TypeLabel(Program& p, int column, int row, std::string_view text);
