#pragma once
// A Program on a FakeHost with the screen laid out and live keys switched on, as start-up leaves
// it: the base of tests that drive menus, boxes and prompts.

#include "frame/screen/screen.h"
#include "frame/startup.h"
#include "frame/state/program.h"
#include "gfx/gfx.h"
#include "tests/support/fake_host.h"

struct ScreenProgram {
    explicit ScreenProgram(DisplayKind kind = DisplayKind::Colour720x348)
        : gfx(kind, host), p(gfx, host) {
        p.link.linkKind = kLinkDemonstration;  // the summary and the setup screens may ask
        ConnectProgram(p);
        SetUpScreen(p);
        GfxSetEventCapture(gfx, 1);
    }

    FakeHost host;
    Gfx gfx;
    Program p;
};
