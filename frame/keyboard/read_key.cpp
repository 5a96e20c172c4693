#include "frame/keyboard/read_key.h"

#include <algorithm>

#include "frame/keyboard/key_decision.h"
#include "frame/screen/screen.h"
#include "frame/state/screen_layout.h"
#include "settings/boxes/boxes.h"

namespace {

// A slot that overflowed replays only its first keys.
constexpr int16_t kOverflowLength = 40;
constexpr float kMessageSeconds = 0.4f;

size_t MacroIndex(int slot, int position) {
    return static_cast<size_t>((slot - 1) * kMacroKeys + (position - 1));
}

// The recorder's messages borrow the menu strip for a moment and give it back unchanged.
void FlashMessage(Program& p, const char* message) {
    Beep(p.host);
    SaveArea(p, kMenuStrip);
    ClearPromptLine(p);
    GfxDrawString(p.gfx, message);
    Delay(p.gfx, kMessageSeconds);
    RestoreArea(p, kMenuStrip);
}

void StartRecording(Program& p, int slot) {
    FlashMessage(p, " Recording Macro");
    p.recorder.recording = true;
    p.recorder.slot = static_cast<int16_t>(slot);
    p.recorder.position = 1;
}

void StopRecording(Program& p) {
    FlashMessage(p, " Terminating Macro Recording");
    p.recorder.recording = false;
    p.macros.lengths[p.recorder.slot - 1] = static_cast<int16_t>(p.recorder.position - 1);
}

// The whole macro goes into the queue before its first key is read; live keys wait meanwhile so
// they cannot land in the middle of it. A length read from a damaged settings file never reaches
// past the slot.
void Replay(Program& p, int slot) {
    const int length = std::clamp<int>(p.macros.lengths[slot - 1], 0, kMacroKeys);
    GfxSetEventCapture(p.gfx, 0);
    for (int position = 1; position <= length; ++position) {
        const size_t i = MacroIndex(slot, position);
        GfxPostEvent(p.gfx, GfxEvent::FromKeyWord(p.macros.keyWords[i], p.macros.stamps[i]));
    }
    GfxSetEventCapture(p.gfx, 1);
}

// The summary is drawn on the second page so the plot on the first stays as it is.
void SummaryOnSecondPage(Program& p) {
    const PageScope second(p, kGraphicsPage1);
    if (p.calls.drawSummary) {
        p.calls.drawSummary();
    }
}

void Record(Program& p, const GfxEvent& key) {
    MacroRecorder& r = p.recorder;
    const size_t i = MacroIndex(r.slot, r.position);
    p.macros.keyWords[i] = key.KeyWord();
    p.macros.stamps[i] = key.stamp;
    ++r.position;
    if (r.position > kMacroKeys) {
        r.recording = false;
        Beep(p.host);
        p.macros.lengths[r.slot - 1] = kOverflowLength;
    }
}

}  // namespace

bool ReadKey(Program& p, int wait, GfxEvent& event, Recording recording) {
    for (;;) {
        if (GfxReadEvent(p.gfx, wait, event) == 0) {
            return false;
        }
        const KeyDecision decision = DecideKey(event, p.recorder, p.frame);
        switch (decision.action) {
            case KeyAction::StartRecording:
                StartRecording(p, decision.slot);
                break;
            case KeyAction::StopRecording:
                StopRecording(p);
                break;
            case KeyAction::Replay:
                // Recording never stores a replay key, but a damaged settings file may hold one
                // in a macro: replayed, it would replay for ever. Only a key typed replays.
                if (p.gfx.lastSource == EventSource::Live) {
                    Replay(p, decision.slot);
                }
                break;
            case KeyAction::Swallow:
                break;
            case KeyAction::ShowSummary:
                SummaryOnSecondPage(p);
                break;
            case KeyAction::PrintScreen:
                if (p.calls.printScreen) {
                    p.calls.printScreen();
                }
                break;
            case KeyAction::Deliver:
                if (p.recorder.recording && recording == Recording::Record) {
                    Record(p, event);
                }
                return true;
        }
    }
}
