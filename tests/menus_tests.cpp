// The two menu pages as the main loop dispatches their keys: which command a key opens, and what
// is drawn when it has nothing to open.

#include "frame/menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/keys.h"
#include "tests/support/screen_program.h"

namespace {

constexpr char kPage1Bar[] =
    "F1: Scan  F2:Setup  F3:Scale  F4:Disk   F5:Cursr  F6:Reset  F7:Quit   F8:More ";
constexpr char kPage2Bar[] =
    "F1:Smooth F2:Stats  F3:Fit    F4:Calc   F5:Cursr  F6:Label  F7:Quit   F8:More ";
constexpr char kConfirmQuit[] = "Confirm:  ";

enum class Waits { No, ForAKey };

// What handling one key led to: the texts drawn, and whether the command it opened then waits
// for a key of its own (the test has none, so the wait ends the dispatch).
struct Outcome {
    std::vector<std::string> texts;
    Waits waits = Waits::No;
};

Outcome Press(ScreenProgram& s, int page, GfxEvent key) {
    s.p.frame.menuPage = page;
    s.host.PushKey(key.charCode, key.scanCode);
    Outcome outcome;
    try {
        EXPECT_TRUE(DispatchKey(s.p));
    } catch (const KeysExhausted&) {
        outcome.waits = Waits::ForAKey;
    }
    for (const FakeHost::DrawnString& drawn : s.host.strings) {
        outcome.texts.push_back(drawn.text);
    }
    return outcome;
}

GfxEvent FKey(int n) {
    return GfxEvent{0, FunctionKeyScan(n), 0};
}

struct MenuKeyCase {
    const char* name;
    int page;
    GfxEvent key;
    std::vector<std::string> texts;  // the command's prompt; or every text drawn when no command
};

void PrintTo(const MenuKeyCase& c, std::ostream* os) {
    *os << c.name;
}

std::string CaseNameOf(const testing::TestParamInfo<MenuKeyCase>& info) {
    return info.param.name;
}

// Keys that open a command: its prompt is the first thing drawn, then it waits for a key.
class MenuCommandKeys : public testing::TestWithParam<MenuKeyCase> {};

TEST_P(MenuCommandKeys, DrawTheCommandsPromptAndWait) {
    const MenuKeyCase& c = GetParam();
    ScreenProgram s;
    s.p.scan.pointsPerScan = 5;  // a scan is set up and not yet begun
    const Outcome outcome = Press(s, c.page, c.key);
    EXPECT_EQ(outcome.waits, Waits::ForAKey);
    ASSERT_GE(outcome.texts.size(), c.texts.size());
    EXPECT_EQ(
        std::vector<std::string>(outcome.texts.begin(), outcome.texts.begin() + c.texts.size()),
        c.texts);
}

constexpr char kPressAnyKey[] = " Press Any Key to Continue ";
const std::vector<std::string> kQuitPrompt{kConfirmQuit, "F1 Quit",
                                           "     Anything Else to Continue"};

INSTANTIATE_TEST_SUITE_P(
    BothPages, MenuCommandKeys,
    testing::Values(
        MenuKeyCase{"Page1F1AsksForTheNumberOfScans", 1, FKey(1), {"Number of Scans: "}},
        MenuKeyCase{"Page1F2OpensTheSetupMenu",
                    1,
                    FKey(2),
                    {"F1:QL530  F2:Display  F3:Dir    F4:Save   F5:Get   F6:Summary"}},
        MenuKeyCase{"Page1F3OpensTheScaleMenu",
                    1,
                    FKey(3),
                    {"F1: Left Channel   F2:Right Channel   F3:X Axis"}},
        MenuKeyCase{"Page1F4OpensTheDiskMenu",
                    1,
                    FKey(4),
                    {"F1: Save  F2: Get   F3: Dir   F4: Set Defaults"}},
        MenuKeyCase{
            "Page1F6AsksToConfirmTheReset", 1, FKey(6), {"F6 to Reset; anything else to return"}},
        MenuKeyCase{"Page1F5ShowsTheCursorsKeys",
                    1,
                    FKey(5),
                    {kPressAnyKey, " F1 to Set Cal Points, F2 to Change Data "}},
        MenuKeyCase{"Page2F5ShowsTheCursorsKeys",
                    2,
                    FKey(5),
                    {kPressAnyKey, " F1 to Set Cal Points, F2 to Change Data "}},
        MenuKeyCase{
            "Page2F1AsksForTheAxisToSmooth", 2, FKey(1), {" F1: Left Axis       F2: Right Axis"}},
        MenuKeyCase{"Page2F6ShowsHowToLeaveLabelMode",
                    2,
                    FKey(6),
                    {kPressAnyKey, " Type <Esc> to Leave Label Mode "}},
        MenuKeyCase{"Page1F7AsksToConfirmQuit", 1, FKey(7), kQuitPrompt},
        MenuKeyCase{"Page2F7AsksToConfirmQuit", 2, FKey(7), kQuitPrompt}),
    CaseNameOf);

// Keys without a command of their own (yet): the bar of the page they leave the menu on, or
// nothing at all.
class MenuOtherKeys : public testing::TestWithParam<MenuKeyCase> {};

TEST_P(MenuOtherKeys, DrawOnlyTheMenuBar) {
    const MenuKeyCase& c = GetParam();
    ScreenProgram s;
    const Outcome outcome = Press(s, c.page, c.key);
    EXPECT_EQ(outcome.waits, Waits::No);
    EXPECT_EQ(outcome.texts, c.texts);
}

INSTANTIATE_TEST_SUITE_P(
    BothPages, MenuOtherKeys,
    testing::Values(MenuKeyCase{"Page1F8ShowsPage2", 1, FKey(8), {kPage2Bar}},
                    MenuKeyCase{"Page1EscDrawsNothing", 1, GfxEvent{kCharEsc, kScanEsc, 0}, {}},
                    MenuKeyCase{"Page1F9DrawsNothing", 1, FKey(9), {}},
                    MenuKeyCase{"Page2F3", 2, FKey(3), {kPage2Bar}},
                    MenuKeyCase{"Page2F8ShowsPage1", 2, FKey(8), {kPage1Bar}},
                    MenuKeyCase{
                        "Page2EscShowsPage1", 2, GfxEvent{kCharEsc, kScanEsc, 0}, {kPage1Bar}},
                    MenuKeyCase{"Page2LetterDrawsNothing", 2, GfxEvent{'x', 45, 0}, {}}),
    CaseNameOf);

// The summary fills the screen and waits for a key; on a display with a second graphics page
// the key reader shows it there instead, so the menus leave S alone.
TEST(MenuPages, SKeyShowsTheSummaryOnPage1AndAltSOnPage2WithoutASecondPage) {
    struct Case {
        DisplayKind display;
        int page;
        GfxEvent key;
        bool summary;
    };
    const Case cases[] = {
        {DisplayKind::Colour640x480, 1, GfxEvent{'s', kScanS, 0}, true},
        {DisplayKind::Colour640x480, 1, GfxEvent{'S', kScanS, 0}, true},
        {DisplayKind::Colour640x480, 1, GfxEvent{0, kScanS, 0}, true},
        {DisplayKind::Colour640x480, 2, GfxEvent{0, kScanS, 0}, true},
        {DisplayKind::Colour640x480, 2, GfxEvent{'s', kScanS, 0}, false},
        {DisplayKind::Colour720x348, 1, GfxEvent{'s', kScanS, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "page " << c.page << ", character " << int(c.key.charCode) << ", display "
                     << static_cast<int>(c.display));
        ScreenProgram s(c.display);
        GfxSetPenColor(s.gfx, 15);
        GfxFrameRect(s.gfx, kPlotFrame);
        const Outcome outcome = Press(s, c.page, c.key);
        EXPECT_EQ(outcome.waits, c.summary ? Waits::ForAKey : Waits::No);
        EXPECT_EQ(!outcome.texts.empty() && outcome.texts.front() == "Modes:", c.summary);
        EXPECT_EQ(outcome.texts.empty(), !c.summary);
        // The summary covers the whole screen, plot frame included, with the box background.
        const Surface& page = s.gfx.pages[0];
        const uint8_t covered = static_cast<uint8_t>(s.p.colours.Of(Pen::BoxBackground));
        EXPECT_EQ(page.At(page.width - 20, page.height - 20) == covered, c.summary);
    }
}

}  // namespace
