#pragma once
// All of the program's state in one object, owned by the program entry (or a test) and passed to
// every operation. There are no other globals.

#include <memory>

#include "config/link_config.h"
#include "display/records/plot_options.h"
#include "display/records/scan_state.h"
#include "files/records/recovery_state.h"
#include "fitting/records/fit_state.h"
#include "frame/state/frame_state.h"
#include "frame/state/macro_store.h"
#include "frame/state/program_end.h"
#include "frame/state/screen_layout.h"
#include "frame/state/title_state.h"
#include "frame/state/upward_calls.h"
#include "gfx/gfx.h"
#include "link/transport/demonstration_transport.h"
#include "link/transport/link_history.h"
#include "link/transport/reply_buffer.h"
#include "link/transport/transport.h"
#include "processing/records/processing_state.h"
#include "record/record_state.h"
#include "settings/records/box_stack.h"
#include "settings/records/instrument_settings.h"
#include "settings/records/setup_state.h"

struct Program {
    // The host's own ends become the program's.
    Program(Gfx& gfx, Host& host) : gfx(gfx), host(host) {
        host.SetEndHandler(EndProgramOnHostEnd);
    }

    Gfx& gfx;
    Host& host;

    LinkConfig link;
    ColourTable colours;
    FrameState frame;
    ScreenLayout screen;
    BoxState boxes;
    bool cancel = false;  // set by Esc in lists and fields; tested after each step of a command

    ReplyBuffer reply;
    // Demonstration mode until OpenLink opens the configured link.
    std::unique_ptr<Transport> transport = std::make_unique<DemonstrationTransport>(reply);
    LinkHistory linkHistory;

    InstrumentSettings settings;
    SetupState setup;
    ScanState scan;
    ScanData data;
    TraceValues traces;
    PlotOptions plot;
    MacroStore macros;
    MacroRecorder recorder;
    FitState fit;
    ProcessingState processing;
    RecoveryState recovery;
    TitleState title;
    RecordState record;

    UpwardCalls calls;
};
