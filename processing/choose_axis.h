#pragma once
// Which vertical axis' trace a command works on.

#include "frame/state/program.h"

// The left (1) or the right (2) axis. Only when both show a channel is the user asked, with F1
// or F2 on the prompt line; Esc there sets the cancel flag and gives 0. Otherwise the right
// axis is taken when it alone shows a channel, else the left one. The cancel flag is cleared
// first, so a flag left from an earlier step never cancels a command that asked nothing.
int ChooseAxis(Program& p);
