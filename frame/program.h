#pragma once
// All of the program's state in one object, owned by the program entry (or a test) and passed to
// every operation. There are no other globals.

#include <memory>

#include "config/link_config.h"
#include "display/gfx.h"
#include "display/scan_state.h"
#include "fitting/fit_state.h"
#include "frame/frame_state.h"
#include "frame/macro_store.h"
#include "frame/screen_layout.h"
#include "link/reply_buffer.h"
#include "link/transport.h"
#include "settings/box_stack.h"
#include "settings/instrument_settings.h"

struct Program {
    Program(Gfx& gfx, Host& host) : gfx(gfx), host(host) {}

    Gfx& gfx;
    Host& host;

    LinkConfig link;
    ColourTable colours;
    FrameState frame;
    ScreenLayout screen;
    BoxState boxes;
    bool cancel = false;  // set by Esc in lists and fields; tested after each step of a command

    ReplyBuffer reply;
    std::unique_ptr<Transport> transport;  // null in demonstration mode

    InstrumentSettings settings;
    ScanState scan;
    ScanData data;
    TraceValues traces;
    MacroStore macros;
    MacroRecorder recorder;
    FitState fit;
};
