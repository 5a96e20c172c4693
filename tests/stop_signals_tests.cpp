// SIGTERM, SIGINT and SIGHUP sent to the real programs: QL785 ends as a confirmed quit does, with
// its event log and final screenshot written and no temporary file left, keeping the recovery
// copy of a scan the signal interrupted; the configuration program aborts as a closed window does.

#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/stop_request.h"
#include "tests/support/program_run.h"

namespace {

using StopSignals = ProgramTest;

constexpr int kDemonstration = 4;

// The files of a run that left nothing of its own behind.
const std::vector<std::string> kFinishedRun{"QL785.CFG", "end.png",   "events.log",
                                            "keys.txt",  "ready.png", "stdout.txt"};

bool IsPng(const std::string& bytes) {
    return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0;
}

// A wait the virtual clock does not reach before the signal comes: it moves on only 200 ms for
// each idle pass, some minutes of the processor's time for the whole wait.
const std::string kLongWait = "wait 4000000000\n";

// On the virtual clock the program is busy when the signal comes; on the real one it sleeps,
// and the signal wakes it.
TEST_F(StopSignals, EndTheHeadlessProgramAsAConfirmedQuitWithItsFilesWritten) {
    dir.WriteConfig(kDemonstration);
    struct Case {
        int signal;
        std::vector<std::string> options;
    };
    const Case cases[] = {{SIGTERM, {}}, {SIGINT, {}}, {SIGHUP, {}}, {SIGTERM, {"--real-time"}}};
    for (const auto& [signal, options] : cases) {
        SCOPED_TRACE(SignalName(signal) + (options.empty() ? "" : " " + options[0]));
        const ProgramRun run = RunProgramAndSignal(
            dir, QL785_BINARY, "screenshot ready.png\n" + kLongWait, signal, options);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "End of QL785 program\n");
        EXPECT_TRUE(run.Logged("stop " + SignalName(signal)));
        ASSERT_FALSE(run.log.empty()) << "no event log";
        EXPECT_TRUE(run.log.back().ends_with(" end 0 \"End of QL785 program\"")) << run.log.back();
        EXPECT_TRUE(IsPng(dir.Read("end.png")));
        EXPECT_EQ(dir.Entries(), kFinishedRun) << "a temporary file was left";
    }
}

TEST_F(StopSignals, KeepTheRecoveryCopyOfAScanTheyInterruptAndNoOther) {
    dir.WriteConfig(kDemonstration);
    const std::string offer =
        "Interrupted scan in C:QL785.REC: F1 to load it; anything else to leave it";

    const ProgramRun during = RunProgramAndSignal(
        dir, QL785_BINARY, "F1\n\"30000\"\nEnter\nscreenshot ready.png\n" + kLongWait, SIGTERM);
    EXPECT_EQ(during.status, 0) << during.output;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "QL785.REC"));
    const ProgramRun next = RunProgram(dir, "Esc\nF7\nF1\n");
    EXPECT_TRUE(next.Drew(offer)) << "the interrupted scan is offered";
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "QL785.REC")) << "Esc left it";

    const ProgramRun after = RunProgramAndSignal(
        dir, QL785_BINARY, "Esc\nF1\n\"1\"\nEnter\nwait 200\nscreenshot ready.png\n" + kLongWait,
        SIGINT);
    EXPECT_EQ(after.status, 0) << after.output;
    EXPECT_TRUE(after.Logged("recovery copy \"C:QL785.REC\" removed"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "QL785.REC"));
    EXPECT_FALSE(RunProgram(dir, "F7\nF1\n").Drew(offer));
}

TEST_F(StopSignals, AbortTheConfigurationProgramAsAClosedWindowDoes) {
    const std::string old = "kept as it was\r\n";
    dir.Write("QL785.CFG", old);
    // The title is shown once the program has first looked for a key.
    const ProgramRun run = RunProgramAndSignal(
        dir, QL5CON_BINARY, "wait 1\nscreenshot ready.png\n" + kLongWait, SIGTERM);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, "Program Aborted\n");
    EXPECT_TRUE(run.Logged("stop SIGTERM"));
    ASSERT_FALSE(run.log.empty()) << "no event log";
    EXPECT_TRUE(run.log.back().ends_with(" end 1 \"Program Aborted\"")) << run.log.back();
    EXPECT_EQ(dir.Read("QL785.CFG"), old);
    EXPECT_TRUE(IsPng(dir.Read("end.png")));
    EXPECT_EQ(dir.Entries(), kFinishedRun) << "a temporary file was left";
}

}  // namespace
