#pragma once
// A host for the fuzz entries that draw: a virtual clock that moves only when the program waits,
// and an Enter whenever the program looks for a key, so a message box never waits. Nothing is
// shown.

#include "base/keys.h"
#include "display/gfx/host.h"

class FuzzHost : public Host {
  public:
    uint32_t Ticks() override { return ticks_; }
    void WaitForNextTick() override { ++ticks_; }
    // One key at each look: the reader takes keys until there is none.
    bool TakeKey(GfxEvent& event) override {
        keyWaiting_ = !keyWaiting_;
        event = GfxEvent{kCharEnter, kScanEnter, static_cast<uint16_t>(ticks_)};
        return keyWaiting_;
    }
    void Idle(int) override { ++ticks_; }
    void Refresh(const Surface&, const Palette&, uint64_t) override {}
    void Beep() override {}

  private:
    uint32_t ticks_ = 0;
    bool keyWaiting_ = false;
};
