// The cursor, smoothing, trace arithmetic and labels as a user reaches them from the menus: the
// program headless in demonstration mode after a scan.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/program_run.h"

namespace {

using ProgramAnalysis = ProgramTest;

long Count(const ProgramRun& run, const std::string& text) {
    const auto texts = run.Texts();
    return std::ranges::count(texts, text, &LoggedText::text);
}

TEST_F(ProgramAnalysis, CursorSmoothingCalcAndLabelsFromTheMenus) {
    dir.WriteConfig(4);
    const std::string script =
        "F1\nEnter\nwait 20\n"                       // a scan of 100 points
        "F5\nEnter\nRight\nEnter\nEsc\n"             // cursor mode from page 1
        "F8\n"                                       // page 2
        "F1\nF1\nDown\nEnter\n"                      // smooth the left trace over 11 points
        "F4\nF2\nEnter\nEnter\n\"1\"\nEnter\nEsc\n"  // the right trace plus 1
        "F6\nEnter\n\"Hi\"\nEsc\n"                   // a label
        "F5\nEnter\nEsc\n"                           // cursor mode from page 2
        "F7\nF1\n";
    const ProgramRun run = RunProgram(dir, script);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run, " F1 to Set Cal Points, F2 to Change Data "), 2);
    EXPECT_TRUE(run.Drew("X =           50."));
    EXPECT_TRUE(run.Drew("X =           51."));
    EXPECT_EQ(Count(run, " F1: Left Axis       F2: Right Axis"), 2);
    EXPECT_TRUE(run.Drew("Savitsky-Golay n-point smooth: select n"));
    EXPECT_TRUE(run.Drew("Select Operation:"));
    EXPECT_TRUE(run.Drew("Enter Constant: "));
    EXPECT_TRUE(run.Drew(" Type <Esc> to Leave Label Mode "));
    EXPECT_TRUE(run.Drew("H"));
    EXPECT_TRUE(std::filesystem::exists(run.dir / "end.png"));
}

}  // namespace
