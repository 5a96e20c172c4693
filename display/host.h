#pragma once
// What the graphics layer needs from the machine it runs on: a tick clock, live keys, a place to
// show the picture, and the speaker. The window host and the headless host implement it.

#include <array>
#include <cstdint>
#include <string_view>

#include "display/gfx_types.h"
#include "display/surface.h"

// BIOS clock ticks: 65536 per 3600 s, one every 54.925 ms (18.2 per second).
constexpr int64_t kMicrosecondsPerTick = 54925;

enum class PageRole { Display, Draw };

class Host {
  public:
    virtual ~Host() = default;

    // Clock ticks since the host started.
    virtual uint32_t Ticks() = 0;
    // Returns once the tick counter has moved on; sleeps, never spins.
    virtual void WaitForNextTick() = 0;

    // Takes the next live key typed on the keyboard, without waiting.
    virtual bool TakeKey(GfxEvent& event) = 0;
    // Called when the program has nothing to do: may sleep up to `milliseconds` or until a key.
    virtual void Idle(int milliseconds) = 0;

    // The picture may have changed; hosts with a screen present it at their own frame rate.
    // `generation` grows whenever anything is drawn, so an unchanged picture costs nothing.
    virtual void Refresh(const Surface& shown, const Palette& palette, uint64_t generation) = 0;
    // The program left graphics; the picture is no longer shown.
    virtual void TextScreen() {}

    virtual void Beep() = 0;

    // Observation points for logs; default to nothing.
    virtual void NoteString(int x, int y, int colour, std::string_view text) {
        (void)x, (void)y, (void)colour, (void)text;
    }
    virtual void NotePage(PageRole role, int page) { (void)role, (void)page; }
};
