#pragma once
// What the key reader does with a key, decided from the key, the macro recorder and the frame, so
// the rules can be read (and checked) apart from the drawing and queueing they lead to.

#include <cstddef>  // macro_store.h uses size_t

#include "frame/state/frame_state.h"
#include "frame/state/macro_store.h"
#include "gfx/gfx_types.h"

enum class KeyAction {
    StartRecording,  // Ctrl+F1..F5 while idle; `slot` is the slot to record into
    StopRecording,   // Ctrl+F1..F5 while recording, whichever of the five
    Replay,          // Shift+F1..F5 while idle; `slot` is the slot to play
    Swallow,         // Shift+F6..F10, any replay key while recording, Alt+S in the summary
    ShowSummary,     // Alt+S when the display has a second graphics page
    PrintScreen,     // PrintScreen, wherever keys are read; never recorded
    Deliver,         // everything else: recorded when recording, then handed to the caller
};

struct KeyDecision {
    KeyAction action = KeyAction::Deliver;
    int slot = 0;  // 1..5 for StartRecording and Replay, else 0

    bool operator==(const KeyDecision&) const = default;
};

// Of the frame only `secondPageAvailable` and `summaryShown` matter.
KeyDecision DecideKey(const GfxEvent& key, const MacroRecorder& recorder, const FrameState& frame);
