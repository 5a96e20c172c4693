// The program as a user starts it: headless, in a directory of its own, driven by a key script.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/program_run.h"

namespace {

// Both bars are compared character for character, blanks included, and tell the tests which menu
// page was drawn.
constexpr char kPage1Bar[] =
    "F1: Scan  F2:Setup  F3:Scale  F4:Disk   F5:Cursr  F6:Reset  F7:Quit   F8:More ";
constexpr char kPage2Bar[] =
    "F1:Smooth F2:Stats  F3:Fit    F4:Calc   F5:Cursr  F6:Label  F7:Quit   F8:More ";

// The menu bars drawn, in order.
std::vector<std::string> Bars(const ProgramRun& run) {
    std::vector<std::string> bars;
    for (const auto& t : run.Texts()) {
        // A bar is recognised by its position alone, so any other text drawn at this place would
        // appear in the result and fail the exact comparisons.
        if (t.x == 2 && t.y == 13) {
            bars.push_back(t.text);
        }
    }
    return bars;
}

// Returns the first exact match, or nullptr when there is none. The result points into `texts`, so
// the vector must outlive it; callers keep it in a local variable.
const LoggedText* FindText(const std::vector<LoggedText>& texts, const std::string& text) {
    auto it =
        std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.text == text; });
    return it == texts.end() ? nullptr : &*it;
}

using ProgramScreen = ProgramTest;

TEST_F(ProgramScreen, StartsWithTheTitleThenThePlotAndPageOne) {
    dir.WriteConfig(4);
    const ProgramRun run = RunProgram(dir, "wait 5\n");
    // The script never quits, so the program ends with status 7 when the keys run out.
    EXPECT_EQ(run.status, 7) << run.output;
    EXPECT_NE(run.output.find("Key script finished"), std::string::npos);
    const auto texts = run.Texts();
    const LoggedText* title = FindText(texts, "Q L 7 8 5");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->x, 320);
    EXPECT_EQ(title->y, 120);
    EXPECT_EQ(title->pen, 15) << "box text pen";
    const auto bars = Bars(run);
    // This must stay an ASSERT: it guarantees that the search below finds the bar, which is then
    // dereferenced without a null check.
    ASSERT_EQ(bars, std::vector<std::string>{kPage1Bar});
    const LoggedText* bar = FindText(texts, kPage1Bar);
    const long shown = bar->tick - title->tick;
    // The window is 28 ticks, give or take one; 1.5 s over 28 ticks is about 54 ms a tick.
    EXPECT_GE(shown, 27) << "the title stays about 1.5 s";
    EXPECT_LE(shown, 29);
    EXPECT_TRUE(std::filesystem::exists(run.dir / "end.png"));
}

TEST_F(ProgramScreen, QuitConfirmedWithF1EndsTheProgram) {
    dir.WriteConfig(4);
    const ProgramRun run = RunProgram(dir, "F7\nF1\n");
    EXPECT_EQ(run.status, 0);
    // The whole output is compared, so a single extra line fails the test.
    EXPECT_EQ(run.output, "End of QL785 program\n");
    const auto texts = run.Texts();
    EXPECT_NE(FindText(texts, "Confirm:  "), nullptr);
    const LoggedText* quitKey = FindText(texts, "F1 Quit");
    // The prompt is drawn in pieces, each with its own pen, so each piece is looked up separately.
    ASSERT_NE(quitKey, nullptr);
    EXPECT_EQ(quitKey->pen, 12) << "highlight pen";
    const LoggedText* rest = FindText(texts, "     Anything Else to Continue");
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->pen, 10) << "pen 1";
    EXPECT_TRUE(run.Logged("screen text"));
    EXPECT_TRUE(run.Logged("end 0 \"End of QL785 program\""));
}

TEST_F(ProgramScreen, AnyOtherKeyAtTheQuitPromptReturnsToTheMenu) {
    dir.WriteConfig(4);
    const ProgramRun run = RunProgram(dir, "F7\nEsc\nF7\nEnter\n");
    EXPECT_EQ(run.status, 7);
    // One bar from start-up and one after each declined prompt. Enter declines just as Esc does.
    EXPECT_EQ(Bars(run), (std::vector<std::string>{kPage1Bar, kPage1Bar, kPage1Bar}));
}

TEST_F(ProgramScreen, MenuPagesSwitchWithF8AndEsc) {
    dir.WriteConfig(4);
    // Esc on page 1 does nothing (no bar drawn); keys no page uses draw nothing either.
    const ProgramRun run = RunProgram(dir, "Esc\nF8\nF8\nF8\nEsc\nF9\nx\n");
    EXPECT_EQ(run.status, 7);
    // Start-up draws page 1, the three F8 keys draw pages 2, 1 and 2, and the last Esc goes back
    // to page 1.
    EXPECT_EQ(Bars(run),
              (std::vector<std::string>{kPage1Bar, kPage2Bar, kPage1Bar, kPage2Bar, kPage1Bar}));
}

TEST_F(ProgramScreen, TheLeftAxisOriginTextOutlivesAnXAxisRescale) {
    dir.WriteConfig(4);
    // Scale, left axis, values 1000 to 1001; then back to the axis prompt and autoscale the x
    // axis, whose region runs under the left axis' origin text.
    const ProgramRun run =
        RunProgram(dir, "F3\nF1\nF1\n\"1000\"\nEnter\n\"1001\"\nEnter\nEsc\nF3\nF3\nEsc\nEsc\n");
    const auto texts = run.Texts();
    constexpr int kLeftPen = 10;
    constexpr int kXPen = 14;
    // Both hold indexes into `texts`, whose order stands for the drawing order; -1 means not seen
    // yet.
    long lastX = -1;
    long lastOrigin = -1;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].pen == kXPen && texts[i].y > 300) {
            lastX = static_cast<long>(i);
        }
        // The text is the origin of 1000 typed in the script, in exponent form. Each match
        // overwrites the index, so the last drawing counts.
        if (texts[i].pen == kLeftPen && texts[i].text == "Origin = 1.0000E+03") {
            EXPECT_EQ(texts[i].x, 1);
            EXPECT_EQ(texts[i].y, 343);
            lastOrigin = static_cast<long>(i);
        }
    }
    // Without this check a run that drew no x axis text would leave lastX at -1, and any origin
    // text would pass the comparison below. An origin never drawn stays at -1 and fails there.
    ASSERT_GE(lastX, 0);
    EXPECT_GT(lastOrigin, lastX) << "drawn again after the x axis";
}

// No configuration is written here, so the scratch directory has no QL785.CFG when the program
// starts.
TEST_F(ProgramScreen, MissingConfigurationBeepsAndEnds) {
    const ProgramRun run = RunProgram(dir, "F7\nF1\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "Cannot find configuration file!\n");
    EXPECT_TRUE(run.Logged("beep"));
    EXPECT_TRUE(run.Texts().empty()) << "the graphics screen was never opened";
}

TEST_F(ProgramScreen, MalformedConfigurationNamesLineAndField) {
    // The third line holds 1x where a number is expected, and the message has to name that line.
    // The checks look for the file name and the line, leaving the rest of the wording free.
    dir.Write("QL785.CFG", "    4    0    0    0C\r\n49152  696    0    0\r\n    0   1x\r\n");
    const ProgramRun run = RunProgram(dir, "F7\nF1\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.output.find("QL785.CFG"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("line 3"), std::string::npos) << run.output;
}

TEST_F(ProgramScreen, TwoColourDisplayDrawsEverythingInColourOne) {
    dir.WriteConfig(4, ColourScheme::TwoColour);
    const ProgramRun run = RunProgram(dir, "F7\nEsc\n", "--display 720x348-mono");
    const auto texts = run.Texts();
    // With no texts at all the loop would check nothing and the test would pass.
    ASSERT_FALSE(texts.empty());
    for (const auto& t : texts) {
        EXPECT_EQ(t.pen, 1) << t.text;
    }
}

// The log holds layout coordinates: the title is expected at 320, 120, the same place as in the
// start-up test without a display option, and the bars are still found at 2, 13.
TEST_F(ProgramScreen, TheMappedDisplayKeepsLayoutPositions) {
    dir.WriteConfig(4);
    const ProgramRun run = RunProgram(dir, "F8\n", "--display 640x480");
    EXPECT_EQ(Bars(run), (std::vector<std::string>{kPage1Bar, kPage2Bar}));
    const auto texts = run.Texts();
    const LoggedText* title = FindText(texts, "Q L 7 8 5");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->x, 320);
    EXPECT_EQ(title->y, 120);
}

}  // namespace
