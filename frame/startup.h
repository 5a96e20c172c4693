#pragma once
// The start-up sequence of QL785, from the configuration file to the main loop.

#include "frame/state/program.h"
#include "link/open_link.h"

// Connects the calls that the lower layers make upward (see UpwardCalls).
void ConnectProgram(Program& p);
// Connects the program, then steps up to the title screen and the empty plot, ending with live keys
// switched on and the offer of a recovery copy an interrupted scan left.
void StartUp(Program& p, const LinkOptions& link);
// The title screen for 1.5 s, then the empty plot and the menu bar.
void ShowTitle(Program& p);
