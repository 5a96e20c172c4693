/*
 * Feeds queued keys to the program under measurement, passes its output on to a window if there is
 * one, and times one key's way to the screen. That timing runs through shared state in a fixed
 * order: AwaitText clears it, TakeKey notes the start, NoteString sees the text and Refresh takes
 * the end time.
 */
#include "bench/bench_host.h"

#include <stdexcept>

#include "host/key_script.h"
#ifdef QL785_HAVE_WINDOW
#include "host/window_host.h"
#endif

namespace {

std::unique_ptr<Host> MakeWindow() {
#ifdef QL785_HAVE_WINDOW
    return MakeWindowHost(SpecOf(DisplayKind::Colour720x348));
#else
    throw HostEnd{HostEndKind::Failed, {"this build has no window host"}};
#endif
}

}  // namespace

BenchHost::BenchHost(std::unique_ptr<TickClock> clock, PictureUse pictures)
    : clock_(std::move(clock)),
      pictures_(pictures),
      window_(pictures == PictureUse::Window ? MakeWindow() : nullptr) {}

void BenchHost::Type(std::string_view script) {
    for (const ScriptStep& step : ParseKeyScript(script)) {
        // Keys ahead of an offending step are already queued when this throws.
        if (step.kind != StepKind::Key) {
            throw std::logic_error("benchmark key scripts hold keys only");
        }
        keys_.push_back(GfxEvent{step.key.charCode, step.key.scanCode, 0});
    }
}

void BenchHost::AwaitText(std::string text) {
    awaited_ = std::move(text);
    keyTakenAt_.reset();
    awaitedDrawn_ = false;
    keyToScreen_.reset();
}

bool BenchHost::TakeKey(GfxEvent& event) {
    // Asked before the queue is looked at, so keys still waiting do not delay the end.
    if (done_ && done_()) {
        ReportEnd({HostEndKind::ScriptEnded, {}});
    }
    if (keys_.empty()) {
        return window_ && TakeWindowKey(event);
    }
    event = keys_.front();
    event.stamp = static_cast<uint16_t>(Ticks() & 0xFFFF);
    keys_.pop_front();
    // The first queued key after AwaitText starts the timing; later ones leave it alone.
    if (awaited_ && !keyTakenAt_) {
        keyTakenAt_ = Clock::now();
    }
    return true;
}

// The window's own keys and end; its end becomes this host's.
bool BenchHost::TakeWindowKey(GfxEvent& event) {
    try {
        return window_->TakeKey(event);
    } catch (const HostEnd& end) {
        ReportEnd(end);
    }
}

void BenchHost::Idle(int milliseconds) {
    // Queued keys are typed already: a host wakes up for a key.
    if (!keys_.empty()) {
        return;
    }
    if (window_) {
        window_->Idle(milliseconds);
    } else {
        clock_->SleepFor(int64_t{milliseconds} * 1000);
    }
}

void BenchHost::TextScreen() {
    if (window_) {
        window_->TextScreen();
    }
}

void BenchHost::Beep() {
    if (window_) {
        window_->Beep();
    }
}

void BenchHost::ShowWindowTitle(std::string_view title) {
    ++titlesShown_;
    if (window_) {
        window_->ShowWindowTitle(title);
    }
}

void BenchHost::NoteString(int x, int y, int colour, std::string_view text) {
    (void)x, (void)y, (void)colour;
    // The same text drawn before the key was taken does not count.
    if (awaited_ && keyTakenAt_ && text == *awaited_) {
        awaitedDrawn_ = true;
    }
}

void BenchHost::Refresh(const Surface& shown, const Palette& palette, uint64_t generation) {
    if (window_) {
        window_->Refresh(shown, palette, generation);
    }
    // An unchanged generation is not converted again; the empty optional lets even generation 0
    // through the first time.
    if (pictures_ == PictureUse::Convert && convertedGeneration_ != generation) {
        ConvertToArgb32(shown, palette, frame_);
        convertedGeneration_ = generation;
    }
    // Comes after the window's Refresh and the conversion so that their cost is included; the
    // first result stays until the next AwaitText.
    if (awaitedDrawn_ && !keyToScreen_) {
        keyToScreen_ =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - *keyTakenAt_)
                .count();
    }
}
