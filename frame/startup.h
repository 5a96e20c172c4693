#pragma once
// The start-up sequence of QL785, from the configuration file to the main loop.

#include <functional>

#include "frame/state/program.h"
#include "link/open_link.h"

// Connects the calls that the lower layers make upward (see UpwardCalls).
void ConnectProgram(Program& p);
// What is done beside the program's own steps as it starts up: once QL785.CFG has been read (the
// command server starts to listen, and serves from then on), once the link is open, and once the
// title screen has gone (before the offer of a recovery copy).
struct StartUpHooks {
    // Once the counter's settings have been read: what a client is told of them from then on
    // is the counter's, never a record half filled by the greeting.
    std::function<void()> settingsRead;
    std::function<void()> titleShown;
};

// Connects the program, then steps up to the title screen and the empty plot, ending with live keys
// switched on and the offer of a recovery copy an interrupted scan left.
void StartUp(Program& p, const LinkOptions& link, const StartUpHooks& hooks = {});
// The title screen for 1.5 s, the host's errand run at every tick of it, then the empty plot and
// the menu bar.
void ShowTitle(Program& p);
