/*
 * Runs a complete program inside a scratch directory and turns the way it ended into an optional
 * error text, empty on success. Start comes first, then RunUntil, with the keys for the run queued
 * on the host beforehand. Both catch ProgramEnd, so a benchmark sees a message instead of that
 * exception.
 */
#include "bench/bench_program.h"

#include "frame/menus.h"
#include "frame/startup.h"
#include "frame/state/program_end.h"

ScratchProgram::ScratchProgram(int16_t linkKind, std::unique_ptr<TickClock> clock,
                               PictureUse pictures)
    : host(std::move(clock), pictures),
      gfx(DisplayKind::Colour720x348, host),
      program(std::make_unique<Program>(gfx, host)),
      previousDirectory_(std::filesystem::current_path()),
      directory_("bench") {
    directory_.WriteConfig(linkKind);
    std::filesystem::current_path(directory_.Path());
}

ScratchProgram::~ScratchProgram() {
    // The error_code overload does not throw on a failed change. This body runs before directory_
    // is destroyed, so the scratch directory is normally no longer current by then.
    std::error_code ignored;
    std::filesystem::current_path(previousDirectory_, ignored);
}

std::optional<std::string> ScratchProgram::Start(const LinkOptions& link) {
    try {
        StartUp(*program, link);
    } catch (const ProgramEnd& end) {
        return "start-up ended the program: " + EndText(end);
    }
    return std::nullopt;
}

std::optional<std::string> ScratchProgram::RunUntil(const std::function<bool()>& done,
                                                    std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool timedOut = false;
    host.EndWhen([&] {
        // Evaluated inside TakeKey, so the limit takes effect only when the program looks at the
        // keyboard.
        timedOut = std::chrono::steady_clock::now() > deadline;
        return timedOut || done();
    });
    try {
        MainLoop(*program);
    } catch (const ProgramEnd& end) {
        // The condition holds references to this call's locals; an empty one makes TakeKey skip
        // the test.
        host.EndWhen({});
        if (end.reason != EndReason::ScriptEnded) {
            return "the program ended: " + EndText(end);
        }
    }
    // A timeout also arrives as ScriptEnded, and only this flag tells it from success.
    if (timedOut) {
        return "the program did not get there within " + std::to_string(limit.count()) + " s";
    }
    return std::nullopt;
}

bool ScanComplete(const Program& p, int points) {
    return !p.scan.scanRunning && p.scan.currentPoint == points;
}

std::string EndText(const ProgramEnd& end) {
    std::string text = "exit status " + std::to_string(ExitStatus(end.reason));
    for (const std::string& line : end.lines) {
        text += "; " + line;
    }
    return text;
}
