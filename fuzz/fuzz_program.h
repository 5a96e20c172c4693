#pragma once
// The program the fuzz entries that load files run: on a host with a virtual clock that moves
// only when the program waits, handing out the keys typed on it and then a filler key whenever
// the program looks for a key, so a message box never waits; nothing is shown. The link is
// demonstration mode, whose counter answers each query with what it was sent.

#include <deque>

#include "base/keys.h"
#include "frame/screen/screen.h"
#include "frame/startup.h"
#include "frame/state/program.h"
#include "gfx/host.h"

// What the host hands out once the typed keys are gone: Enter alone, or Enter and Esc in turn,
// which ends every prompt, list and loop, also those that end on Esc only.
enum class FillerKeys { Enter, EnterAndEsc };

class FuzzHost : public Host {
  public:
    uint32_t Ticks() override { return ticks_; }
    void WaitForNextTick() override { ++ticks_; }
    // A key typed on the keyboard, handed out before the filler keys.
    void Type(uint8_t charCode, uint8_t scanCode) {
        typed_.push_back(GfxEvent{charCode, scanCode});
    }
    // Forgets the typed keys not yet handed out.
    void DropTyped() { typed_.clear(); }
    void SetFiller(FillerKeys filler) { filler_ = filler; }

    // One key at each look: the reader takes keys until there is none.
    bool TakeKey(GfxEvent& event) override {
        keyWaiting_ = !keyWaiting_;
        if (!keyWaiting_) {
            return false;
        }
        if (!typed_.empty()) {
            event = typed_.front();
            typed_.pop_front();
        } else {
            const bool esc = filler_ == FillerKeys::EnterAndEsc && lastFillerWasEnter_;
            lastFillerWasEnter_ = !esc;
            event = esc ? GfxEvent{kCharEsc, kScanEsc} : GfxEvent{kCharEnter, kScanEnter};
        }
        event.stamp = static_cast<uint16_t>(ticks_);
        return true;
    }
    void Idle(int) override { ++ticks_; }
    void Refresh(const Surface&, const Palette&, uint64_t) override {}
    void Beep() override {}

  private:
    uint32_t ticks_ = 0;
    bool keyWaiting_ = false;
    std::deque<GfxEvent> typed_;
    FillerKeys filler_ = FillerKeys::Enter;
    bool lastFillerWasEnter_ = false;
};

// One program serves every input of a run: making a screen for each would cost more than the
// load itself.
struct FuzzProgram {
    FuzzProgram() : gfx(DisplayKind::Colour720x348, host), p(gfx, host) {
        p.link.linkKind = kLinkDemonstration;
        ConnectProgram(p);
        SetUpScreen(p);
        GfxSetEventCapture(gfx, 1);
    }

    FuzzHost host;
    Gfx gfx;
    Program p;
};
