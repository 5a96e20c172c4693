// The counter's set-up as a user handles it in the headless program: a setting edited, the
// set-up saved and loaded back, the summary on the second page, against the in-process counter
// on the virtual clock and against the ql530-sim program on a pseudo-terminal.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/sim_process.h"

namespace {

using ProgramSetup = ProgramTest;

// The texts drawn at one place, in order.
std::vector<LoggedText> TextsAt(const ProgramRun& run, int x, int y) {
    std::vector<LoggedText> found;
    for (const LoggedText& t : run.Texts()) {
        if (t.x == x && t.y == y) {
            found.push_back(t);
        }
    }
    return found;
}

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ProgramSetup, ASavedSetUpComesBackAndIsShownOnTheSummary) {
    dir.WriteGpibConfig(3, 8);
    const std::string script =
        // Count mode 3 on the Mode screen.
        "F2\nF1\nF1\nEnter\nDown\nDown\nDown\nEnter\nEsc\nEsc\n"
        // Saved with a comment.
        "F4\n\"lab1\"\nEnter\n\"first set-up\"\nEnter\n"
        // Count mode 0 again, then the file loaded back.
        "F1\nF1\nEnter\nHome\nEnter\nEsc\nEsc\n"
        "F5\n\"LAB1\"\nEnter\nwait 2\nSpace\nEsc\n"
        "Alt+S\nwait 2\nSpace\nF7\nF1\n";
    const ProgramRun run = RunProgram(dir, script, "--seed 4");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string file = Slurp(dir.Path() / "lab1.785");
    ASSERT_EQ(file.size(), 4200u);
    EXPECT_EQ(file.substr(0, 12), "first set-up");
    EXPECT_EQ(file[60 + 6], 3) << "the count mode as it was saved";
    EXPECT_TRUE(run.Drew("first set-up" + std::string(47, ' ')));
    // The count mode on the value lines, then on the summary's second line.
    const std::vector<LoggedText> modes = TextsAt(run, 20, 35);
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.back().text, "A for Preset B");
    EXPECT_EQ(run.Beeps(), 0) << "the counter confirmed every setting";
}

// The in-process counter counts to the number of points it is told: told another number during
// a scan, it would never reach the scan's last point. The setup screen refuses it with its box,
// and the scan runs to its hundredth point.
TEST_F(ProgramSetup, ScanPointsTypedDuringAScanAreRefusedAndTheScanFinishesWhole) {
    dir.WriteGpibConfig(3, 8);
    const std::string script =
        "F1\nEnter\nwait 20\n"
        // Scan Pts on the Mode screen, 5 typed.
        "F2\nF1\nF1\nDown\nDown\nDown\nDown\nEnter\n\"5\"\nEnter\nwait 2\nSpace\nEsc\nEsc\nEsc\n"
        "wait 400\n";
    const ProgramRun run = RunProgram(dir, script, "--seed 4");
    EXPECT_TRUE(run.Drew(" Scan Pts stay as they are until the scan ends or is reset "));
    EXPECT_TRUE(run.Logged("recovery copy \"C:QL785.REC\" scan 1 point 100")) << "the last point";
}

#ifdef QL530_SIM_BINARY

// A change at the counter's front panel shows on the open summary at the next poll, 41 ticks
// at most after the summary opened (here the counter changes a setting every half second).
TEST_F(ProgramSetup, TheOpenSummaryShowsFrontPanelChangesOfTheSimulatedCounter) {
    SimProcess sim({"--seed", "2", "--front-panel-every", "0.5"});
    ASSERT_FALSE(sim.Path().empty());
    dir.WriteConfig(1);
    const ProgramRun run = RunProgram(dir, "Alt+S\nwait 50\nSpace\nF7\nF1\n",
                                      "--real-time --serial-port " + sim.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<LoggedText> drawn = TextsAt(run, 20, 20);
    ASSERT_GE(drawn.size(), 2u) << "drawn, then drawn again after a change";
    EXPECT_EQ(drawn[0].text, "Modes:");
    EXPECT_LE(drawn[1].tick - drawn[0].tick, 42);
}

// The counter holds three significant digits: what it answers replaces what was typed, with a
// beep.
TEST_F(ProgramSetup, AValueTheSimulatedCounterRoundsComesBackRoundedWithABeep) {
    SimProcess sim({"--seed", "2"});
    ASSERT_FALSE(sim.Path().empty());
    dir.WriteConfig(1);
    const std::string script =
        "F2\nF1\nF2\nDown\nEnter\nEnter\nEnter\n\"1.2345e-5\"\nEnter\nEsc\nEsc\nEsc\nF7\nF1\n";
    const ProgramRun run = RunProgram(dir, script, "--real-time --serial-port " + sim.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.Drew(" 1.230E-05"));
    EXPECT_FALSE(run.Drew(" 1.235E-05"));
    EXPECT_FALSE(run.Drew(" 1.234E-05"));
    EXPECT_EQ(run.Beeps(), 2) << "one before the entry, one for the rounded answer";
}

#endif

}  // namespace
