#pragma once
// The host without a screen: keys come from a key script, time from a virtual clock (or the
// real one), and what the program shows is written to an event log and to screenshots.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/safe_file.h"
#include "base/tick_clock.h"
#include "gfx/host.h"
#include "host/key_script.h"

enum class HostClock { Virtual, Real };

struct HeadlessOptions {
    HostClock clock = HostClock::Virtual;
    std::optional<std::string> eventsPath;      // the event log, if any
    std::optional<std::string> screenshotPath;  // the picture at the end of the run, if any
};

class HeadlessHost : public Host {
  public:
    // Throws a HostEnd (Failed) when the script has an error or the event log cannot be written.
    // A log that fails later (a full disk, a closed pipe) ends the run at the next look at the
    // keyboard.
    HeadlessHost(std::string_view script, HeadlessOptions options);

    uint32_t Ticks() override { return clock_->Ticks(); }
    void WaitForNextTick() override;
    bool TakeKey(GfxEvent& event) override;
    void Idle(int milliseconds) override;
    void Refresh(const Surface& shown, const Palette& palette, uint64_t generation) override;
    void TextScreen() override;
    void Beep() override;
    void ShowWindowTitle(std::string_view title) override;
    void NoteString(int x, int y, int colour, std::string_view text) override;
    void NotePage(PageRole role, int page) override;
    void NoteEvent(std::string_view line) override;
    void NotePostedKey(const GfxEvent& event) override;

    // Called by the program entry at every end, while the graphics pages still exist: writes the
    // final screenshot (--screenshot) from the last graphics picture shown.
    FileOutcome WriteFinalScreenshot();
    // Called by the program entry last: logs the end with its exit status and lines. The log is
    // complete only now and replaces its file; the outcome is a failure of the log not yet
    // reported as the end.
    FileOutcome Finish(int status, const std::vector<std::string>& lines);

    TickClock& Clock() { return *clock_; }

  private:
    // Moves past waits that are over and screenshots; false when the script waits on.
    bool ReachKey();
    // Succeeds without a file when no graphics have been shown yet.
    FileOutcome WritePicture(const std::string& path);
    int64_t MicrosecondsUntilDue();
    // Sleeps on the real clock, waking early for a stop request.
    void SleepRealTime(int64_t microseconds);
    // Ends the run, noting the signal, once a stop was requested.
    void AttendStop();
    void Log(const std::string& line);

    HeadlessOptions options_;
    std::unique_ptr<TickClock> clock_;
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    bool waiting_ = false;  // the wait at next_ has begun
    uint32_t waitStart_ = 0;
    bool keyJustTaken_ = false;
    const Surface* picture_ = nullptr;
    const Palette* palette_ = nullptr;
    SafeFile log_;
    FileOutcome logFailure_;  // the first failed write of the log
    bool logFailureReported_ = false;
};
