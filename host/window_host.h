#pragma once
// The host with a window on the desktop. Its implementation is the only code that sees the
// windowing library; it is built when QL785_HAVE_WINDOW is defined.
//
// The window lives on a thread of the host's own: it waits in the window system's event wait,
// hands keys over to the program, and presents a copy of the last picture the program handed it,
// at most 60 times a second and only where it changed. The program's thread therefore never
// waits for the screen, and a program with nothing to do sleeps in Idle until a key comes or its
// time is up.

#include <cstdint>
#include <memory>

#include "base/tick_clock.h"
#include "gfx/gfx.h"
#include "gfx/host.h"
#include "host/argb_frame.h"

// What the window shows once it has caught up: the generation of the picture and its pixels as
// they went into the window (no pixels on the text screen).
struct ShownPicture {
    uint64_t generation = 0;
    Argb32Frame frame;
};

class WindowHost : public Host {
  public:
    // Whether the audio subsystem is up. It is only while a beep plays: while up, it wakes a
    // thread of its own many times a second, even with its device paused.
    virtual bool AudioRunning() const = 0;
    // Waits until the window has presented the last picture handed to it, and returns that.
    virtual ShownPicture WaitUntilShown() = 0;
};

// Opens the window for `display`, ending the program (EndReason::Usage) when no window can be
// opened. Ticks, tick waits and the end of a beep follow `clock`.
std::unique_ptr<WindowHost> MakeWindowHost(const DisplaySpec& display,
                                           std::unique_ptr<TickClock> clock);
std::unique_ptr<WindowHost> MakeWindowHost(const DisplaySpec& display);
