#pragma once
// The message box that waits for a key, and the confirmation of the quit command.

#include "frame/state/program.h"

void MessageBox(Program& p, const char* text);
// Where MessageBox puts its box: against the right screen edge, its top at the plot interior's.
GfxRect MessageBoxRect(Program& p, const char* text);

// "Confirm:  F1 Quit"; F1 leaves graphics and ends the program.
void ConfirmQuit(Program& p);
// The confirmed quit: leaves graphics and ends the program with "End of QL785 program". A client's
// SYST:EXIT ends it the same way, as EndReason::ClientExit.
[[noreturn]] void QuitProgram(Program& p, EndReason reason = EndReason::Quit);
