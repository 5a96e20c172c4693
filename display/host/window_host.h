#pragma once
// The host with a window on the desktop. Its implementation is the only code that sees the
// windowing library; it is built when QL785_HAVE_WINDOW is defined.

#include <memory>

#include "display/gfx/gfx.h"
#include "display/gfx/host.h"

// Opens the window for `display`, ending the program (EndReason::Usage) when no window can be
// opened.
std::unique_ptr<Host> MakeWindowHost(const DisplaySpec& display);
