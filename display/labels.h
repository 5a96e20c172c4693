#pragma once
// Label mode: free text typed anywhere on the screen. Labels are only pixels: nothing keeps or
// redraws them, and whatever later erases their area removes them.

#include "frame/state/program.h"

// Until Esc: characters are drawn at the pen, which starts ten cells right and ten lines down
// and moves a cell or a line with the keypad keys; Backspace blanks the cell to the left. Esc
// erases the menu strip and the band above the plot (labels typed there go) and redraws the
// traces (labels inside the plot go); labels beside and below the plot stay.
void LabelMode(Program& p);
