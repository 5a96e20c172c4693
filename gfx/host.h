#pragma once
// What the graphics layer needs from the machine it runs on: a tick clock, live keys, a place to
// show the picture, and the speaker. The window host and the headless host implement it.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/stop_request.h"
#include "base/tick_clock.h"
#include "gfx/gfx_types.h"
#include "gfx/surface.h"

enum class PageRole { Display, Draw };

// How a host can end a run by itself.
enum class HostEndKind {
    WindowClosed,  // the user closed the window
    ScriptEnded,   // the key script ran out
    Failed,        // the host cannot go on (no window, a script or log that cannot be used)
    Stopped,       // the stop request it watches was made: SIGTERM, SIGINT or SIGHUP
};

struct HostEnd {
    HostEndKind kind;
    std::vector<std::string> lines;  // for the text screen, one per line
};

class Host {
  public:
    virtual ~Host() = default;

    // What an end of the host means to the program: the handler ends the run and does not
    // return. Without one (or while a host is still being made) the end is thrown as a HostEnd.
    using EndHandler = std::function<void(const HostEnd&)>;
    void SetEndHandler(EndHandler handler) { endHandler_ = std::move(handler); }

    // The request from outside to end the run (base/stop_request.h), which lives as long as the
    // host. Once it is made the host ends the run (HostEndKind::Stopped) at its next look at the
    // keyboard or wait, and its waits wake for it.
    virtual void WatchStopRequest(const StopRequest& request) { stopRequest_ = &request; }

    // Clock ticks since the host started.
    virtual uint32_t Ticks() = 0;
    // Returns once the tick counter has moved on; sleeps, never spins.
    virtual void WaitForNextTick() = 0;

    // Takes the next live key typed on the keyboard, without waiting.
    virtual bool TakeKey(GfxEvent& event) = 0;
    // Called when the program has nothing to do: may sleep up to `milliseconds` or until a key,
    // or until the descriptor given to WakeOnReadable is readable.
    virtual void Idle(int milliseconds) = 0;
    // A descriptor (the command server's) whose readiness ends an Idle at once; -1 for none.
    // Hosts that cannot watch one sleep their whole Idle.
    virtual void WakeOnReadable(int descriptor) { (void)descriptor; }

    // Work the program does wherever it waits for a key and on every pass of its main loop:
    // the command server answering its clients. It is not re-entered: work that itself waits
    // does not run it again.
    void SetErrand(std::function<void()> errand) { errand_ = std::move(errand); }
    void RunErrand() {
        if (!errand_ || inErrand_) {
            return;
        }
        inErrand_ = true;
        struct ErrandEnd {
            bool& flag;
            ~ErrandEnd() { flag = false; }
        } end{inErrand_};
        errand_();
    }

    // The picture may have changed; hosts with a screen present it at their own frame rate.
    // `generation` grows whenever anything is drawn, so an unchanged picture costs nothing.
    virtual void Refresh(const Surface& shown, const Palette& palette, uint64_t generation) = 0;
    // The program left graphics; the picture is no longer shown.
    virtual void TextScreen() {}

    virtual void Beep() = 0;

    // The title of the program's window, which tells how a scan is getting on; it is handed
    // over when it changes, a few times a second at most. Hosts without a window may log it.
    virtual void ShowWindowTitle(std::string_view title) { (void)title; }

    // Observation points for logs; default to nothing.
    virtual void NoteString(int x, int y, int colour, std::string_view text) {
        (void)x, (void)y, (void)colour, (void)text;
    }
    virtual void NotePage(PageRole role, int page) { (void)role, (void)page; }
    // A key the program posted to its own queue (a macro being replayed) is handed to it.
    virtual void NotePostedKey(const GfxEvent& event) { (void)event; }
    // Something the program noticed that a log reader should see (one line, no line break).
    virtual void NoteEvent(std::string_view line) { (void)line; }

  protected:
    [[noreturn]] void ReportEnd(HostEnd end) {
        if (endHandler_) {
            endHandler_(end);
        }
        throw end;
    }

    // The stop request watched once it is made; null before, and without one.
    const StopRequest* MadeStopRequest() const {
        return stopRequest_ != nullptr && stopRequest_->Made() ? stopRequest_ : nullptr;
    }
    const StopRequest* WatchedStopRequest() const { return stopRequest_; }

  private:
    EndHandler endHandler_;
    const StopRequest* stopRequest_ = nullptr;
    std::function<void()> errand_;
    bool inErrand_ = false;
};
