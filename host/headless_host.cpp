#include "host/headless_host.h"

#include <algorithm>

#include "base/quoted_text.h"
#include "host/png_writer.h"

namespace {

// Poll cost on the virtual clock: every look at the keyboard lets this much time pass, so a
// program that polls in a loop moves its clock on.
constexpr int64_t kMicrosecondsPerPoll = 1000;

std::unique_ptr<TickClock> MakeClock(HostClock kind) {
    if (kind == HostClock::Real) {
        return std::make_unique<RealTickClock>();
    }
    return std::make_unique<VirtualTickClock>();
}

std::vector<ScriptStep> ParseOrFail(std::string_view script) {
    try {
        return ParseKeyScript(script);
    } catch (const KeyScriptError& error) {
        throw HostEnd{HostEndKind::Failed, {error.message}};
    }
}

}  // namespace

HeadlessHost::HeadlessHost(std::string_view script, HeadlessOptions options)
    : options_(std::move(options)), clock_(MakeClock(options_.clock)), steps_(ParseOrFail(script)) {
    if (options_.eventsPath) {
        // A pipe or a terminal takes the log as it is written; a file gets it when complete.
        FileOutcome opened = log_.Open(*options_.eventsPath, StreamTarget::WriteThrough);
        if (!opened.ok) {
            throw HostEnd{HostEndKind::Failed, {opened.message}};
        }
    }
}

bool HeadlessHost::TakeKey(GfxEvent& event) {
    // A log that could not be written ends the run here, where the program expects ends, not
    // in the middle of whatever drawing wrote the line.
    if (!logFailure_.ok && !logFailureReported_) {
        logFailureReported_ = true;
        ReportEnd({HostEndKind::Failed, {logFailure_.message}});
    }
    AttendStop();
    if (options_.clock == HostClock::Virtual) {
        clock_->SleepFor(kMicrosecondsPerPoll);
    }
    // One key per round of polls: a reader that drains the host sees the key, and the program
    // acts on it, before the script moves on to the next entry.
    if (keyJustTaken_) {
        keyJustTaken_ = false;
        return false;
    }
    if (!ReachKey()) {
        return false;
    }
    const PcKey& key = steps_[next_++].key;
    event = GfxEvent{key.charCode, key.scanCode, static_cast<uint16_t>(Ticks() & 0xFFFF)};
    keyJustTaken_ = true;
    Log("key " + std::to_string(key.charCode) + " " + std::to_string(key.scanCode));
    return true;
}

bool HeadlessHost::ReachKey() {
    for (; next_ < steps_.size(); ++next_) {
        const ScriptStep& step = steps_[next_];
        if (step.kind == StepKind::Key) {
            return true;
        }
        if (step.kind == StepKind::Wait) {
            if (!waiting_) {
                waiting_ = true;
                waitStart_ = Ticks();
            }
            if (Ticks() - waitStart_ < step.ticks) {
                return false;
            }
            waiting_ = false;
        } else if (FileOutcome shot = WritePicture(step.file); !shot.ok) {
            ReportEnd({HostEndKind::Failed,
                       {"Key script line " + std::to_string(step.line) + ": " + shot.message}});
        }
    }
    ReportEnd({HostEndKind::ScriptEnded, {"Key script finished"}});
}

int64_t HeadlessHost::MicrosecondsUntilDue() {
    if (next_ >= steps_.size() || steps_[next_].kind != StepKind::Wait || !waiting_) {
        return 0;
    }
    int64_t end = (static_cast<int64_t>(waitStart_) + steps_[next_].ticks) * kMicrosecondsPerTick;
    return std::max<int64_t>(0, end - clock_->Microseconds());
}

void HeadlessHost::WaitForNextTick() {
    if (options_.clock == HostClock::Real) {
        SleepRealTime(clock_->MicrosecondsToNextTick());
    } else {
        clock_->WaitForNextTick();
    }
    AttendStop();
}

void HeadlessHost::Idle(int milliseconds) {
    const int64_t sleep = int64_t{milliseconds} * 1000;
    if (options_.clock == HostClock::Real) {
        SleepRealTime(std::min(sleep, MicrosecondsUntilDue()));
    } else {
        clock_->SleepFor(sleep);
    }
    AttendStop();
}

void HeadlessHost::SleepRealTime(int64_t microseconds) {
    if (const StopRequest* stop = WatchedStopRequest()) {
        stop->WaitFor(microseconds);
    } else {
        clock_->SleepFor(microseconds);
    }
}

void HeadlessHost::AttendStop() {
    if (const StopRequest* stop = MadeStopRequest()) {
        Log("stop " + SignalName(stop->Signal()));
        ReportEnd({HostEndKind::Stopped, {}});
    }
}

void HeadlessHost::Refresh(const Surface& shown, const Palette& palette, uint64_t generation) {
    (void)generation;
    picture_ = &shown;
    palette_ = &palette;
}

void HeadlessHost::TextScreen() {
    Log("screen text");
}

void HeadlessHost::Beep() {
    Log("beep");
}

void HeadlessHost::ShowWindowTitle(std::string_view title) {
    Log("title " + QuotedText(title));
}

void HeadlessHost::NoteString(int x, int y, int colour, std::string_view text) {
    Log("text " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(colour) + " " +
        QuotedText(text));
}

void HeadlessHost::NotePage(PageRole role, int page) {
    Log(std::string("page ") + (role == PageRole::Display ? "display " : "draw ") +
        std::to_string(page));
}

void HeadlessHost::NoteEvent(std::string_view line) {
    Log(std::string(line));
}

void HeadlessHost::NotePostedKey(const GfxEvent& event) {
    Log("replay " + std::to_string(event.charCode) + " " + std::to_string(event.scanCode));
}

FileOutcome HeadlessHost::WritePicture(const std::string& path) {
    std::string line = "screenshot " + QuotedText(path);
    if (picture_ == nullptr) {
        Log(line + " none");
        return {};
    }
    FileOutcome written = WritePng(path, *picture_, *palette_);
    Log(written.ok ? line : line + " failed");
    return written;
}

FileOutcome HeadlessHost::WriteFinalScreenshot() {
    if (!options_.screenshotPath) {
        return {};
    }
    return WritePicture(*options_.screenshotPath);
}

FileOutcome HeadlessHost::Finish(int status, const std::vector<std::string>& lines) {
    std::string line = "end " + std::to_string(status);
    for (const std::string& message : lines) {
        line += " " + QuotedText(message);
    }
    Log(line);
    if (logFailure_.ok && log_.IsOpen()) {
        logFailure_ = log_.Commit();
    }
    return logFailureReported_ ? FileOutcome{} : logFailure_;
}

void HeadlessHost::Log(const std::string& line) {
    // After a failed write the log is abandoned; the failure is reported once, not per line.
    if (logFailure_.ok && log_.IsOpen()) {
        logFailure_ = log_.Write(std::to_string(Ticks()) + ' ' + line + '\n');
    }
}
