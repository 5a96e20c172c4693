#pragma once
// The host the benchmarks run the program on: a real or a virtual clock, keys the benchmark
// queues, and a stop condition. The first look at the keyboard that finds the condition true
// ends the program (EndReason::ScriptEnded), as a key script that ran out would, so that the
// real main loop can be timed from outside.
//
// The host can also time the way from a key to the screen: from the moment it hands out a key
// to the first picture it is given after an awaited text was drawn. It then turns that picture
// into 32-bit pixels, as a window does before showing it.
//
// With PictureUse::Window the pictures, the beeps and the idle waits go to a real window host
// on the display in DISPLAY, so that the program is measured as the window program runs it.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/tick_clock.h"
#include "gfx/host.h"
#include "host/argb_frame.h"

enum class PictureUse {
    Ignore,   // the picture is only kept, as the headless host does
    Convert,  // every new picture is converted to 32-bit pixels, as a window does
    Window,   // every picture goes to a window host, which shows it
};

class BenchHost : public Host {
  public:
    // Throws a HostEnd when PictureUse::Window was asked for and no window can be opened.
    BenchHost(std::unique_ptr<TickClock> clock, PictureUse pictures);

    // Queues the keys of key-script entries (key names and quoted texts only).
    void Type(std::string_view script);
    // The program ends at the first look at the keyboard at which `done` returns true.
    void EndWhen(std::function<bool()> done) { done_ = std::move(done); }
    // Starts timing the way to the screen: the next key taken, then `text` drawn, then the first
    // picture after it.
    void AwaitText(std::string text);
    // Microseconds from the key to the picture that carried the awaited text, once seen.
    std::optional<int64_t> KeyToScreenMicros() const { return keyToScreen_; }
    // The window titles the program has handed over so far.
    int TitlesShown() const { return titlesShown_; }

    uint32_t Ticks() override { return clock_->Ticks(); }
    void WaitForNextTick() override { clock_->WaitForNextTick(); }
    bool TakeKey(GfxEvent& event) override;
    void Idle(int milliseconds) override;
    void Refresh(const Surface& shown, const Palette& palette, uint64_t generation) override;
    void TextScreen() override;
    void Beep() override;
    void ShowWindowTitle(std::string_view title) override;
    void NoteString(int x, int y, int colour, std::string_view text) override;

  private:
    using Clock = std::chrono::steady_clock;

    bool TakeWindowKey(GfxEvent& event);

    std::unique_ptr<TickClock> clock_;
    PictureUse pictures_;
    std::unique_ptr<Host> window_;
    std::deque<GfxEvent> keys_;
    std::function<bool()> done_;
    std::optional<uint64_t> convertedGeneration_;
    Argb32Frame frame_;

    std::optional<std::string> awaited_;
    std::optional<Clock::time_point> keyTakenAt_;
    bool awaitedDrawn_ = false;
    std::optional<int64_t> keyToScreen_;
    int titlesShown_ = 0;
};
