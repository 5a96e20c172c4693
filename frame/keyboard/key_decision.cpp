/*
 * Sorts one key into an action by testing the macro ranges first, then PrintScreen, then Alt+S,
 * and lets the rest through as Deliver. The recorder and the frame are read but not changed; the
 * caller carries the action out.
 */
#include "frame/keyboard/key_decision.h"

#include "base/keys.h"

namespace {

constexpr int kSlotKeys = kMacroSlots;  // Ctrl+F1..F5 record and Shift+F1..F5 replay

bool InRange(int scan, int first, int last) {
    return scan >= first && scan <= last;
}

KeyDecision RecordingKey(int scan, const MacroRecorder& recorder) {
    if (recorder.recording) {
        return {KeyAction::StopRecording, 0};
    }
    // The five codes must be consecutive: kScanCtrlF1 + 2 gives slot 3.
    return {KeyAction::StartRecording, scan - kScanCtrlF1 + 1};
}

KeyDecision ReplayKey(int scan, const MacroRecorder& recorder) {
    const int slot = scan - kScanShiftF1 + 1;
    if (recorder.recording || slot > kSlotKeys) {
        return {KeyAction::Swallow, 0};
    }
    return {KeyAction::Replay, slot};
}

}  // namespace

KeyDecision DecideKey(const GfxEvent& key, const MacroRecorder& recorder, const FrameState& frame) {
    const int scan = key.scanCode;
    if (InRange(scan, kScanCtrlF1, kScanCtrlF1 + kSlotKeys - 1)) {
        return RecordingKey(scan, recorder);
    }
    // Runs to F10, past the last slot, so that ReplayKey swallows F6 to F10 instead of letting
    // them be delivered.
    if (InRange(scan, kScanShiftF1, kScanShiftF10)) {
        return ReplayKey(scan, recorder);
    }
    if (scan == kScanPrintScreen && key.charCode == kCharExtended) {
        return {KeyAction::PrintScreen, 0};
    }
    // Without a second page Alt+S is delivered, and the menu decides about the summary.
    if (scan == kScanS && key.charCode == kCharExtended && frame.secondPageAvailable) {
        // The summary never opens inside itself.
        return {frame.summaryShown ? KeyAction::Swallow : KeyAction::ShowSummary, 0};
    }
    return {KeyAction::Deliver, 0};
}
