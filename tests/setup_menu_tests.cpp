// The Setup submenu: its entries, the summary and leaving it.

#include "settings/setup_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/keys.h"
#include "frame/screen/menu_bar_text.h"
#include "frame/screen/screen.h"
#include "tests/support/screen_program.h"

namespace {

constexpr char kSetupPrompt[] = "F1:QL530  F2:Display  F3:Dir    F4:Save   F5:Get   F6:Summary";
constexpr char kScreensPrompt[] = "F1: Mode  F2: Lvls  F3: Gates";
constexpr char kDisplayPrompt[] = "F1: Left Axis       F2: Right Axis      F3: X Axis";

class SetupMenuTest : public testing::Test, protected ScreenProgram {
  protected:
    // Keys are queued before SetupMenu runs and are read back in order, so a test must queue its
    // whole path through nested screens, ending with an Esc for each level still open.
    void PushFunctionKey(int n) { host.PushKey(0, FunctionKeyScan(n)); }
    void PushEsc() { host.PushKey(kCharEsc, kScanEsc); }

    // The texts drawn that are one of `wanted`, in order.
    std::vector<std::string> DrawnOf(const std::vector<std::string>& wanted) const {
        // Repeated texts are kept, so a comparison checks both how often and in what order the
        // prompts were drawn.
        std::vector<std::string> drawn;
        for (const auto& s : host.strings) {
            if (std::ranges::find(wanted, s.text) != wanted.end()) {
                drawn.push_back(s.text);
            }
        }
        return drawn;
    }
};

TEST_F(SetupMenuTest, SummaryRedrawsThePlotScreenAndTheSubmenuComesBack) {
    MenuText page1 = InitialPage1Text();
    // Built before SetupMenu runs, from the initial page text and the program's scan state, so
    // this is the string that the redrawn plot screen has to show.
    const std::string menuBar = MenuBarText(1, p.scan, page1);
    PushFunctionKey(6);
    host.PushKey(' ', kScanSpace);  // leaves the summary
    PushEsc();
    SetupMenu(p);
    EXPECT_EQ(DrawnOf({kSetupPrompt, menuBar}),
              (std::vector<std::string>{kSetupPrompt, menuBar, kSetupPrompt}));
    EXPECT_TRUE(host.keys.empty());
    EXPECT_TRUE(gfx.queue.empty());
}

TEST_F(SetupMenuTest, KeysThatAreNoEntryAreIgnoredWithoutRedrawing) {
    host.PushKey('x', 45);
    // F7 and F8 lie just past the last entry, F6. Had any of the four keys caused a redraw, the
    // prompt would be found more than once.
    PushFunctionKey(7);
    PushFunctionKey(8);
    host.PushKey(kCharEnter, kScanEnter);
    PushEsc();
    SetupMenu(p);
    EXPECT_EQ(DrawnOf({kSetupPrompt}), std::vector<std::string>{kSetupPrompt});
    EXPECT_TRUE(host.keys.empty());
}

TEST_F(SetupMenuTest, F1OpensTheSetupScreensMenu) {
    PushFunctionKey(1);
    PushEsc();  // leaves the setup screens menu
    PushEsc();  // leaves the submenu
    SetupMenu(p);
    // The second setup prompt is drawn on the return from the screens menu, between the two Esc.
    // With one Esc fewer the submenu would still be waiting for a key.
    EXPECT_EQ(DrawnOf({kSetupPrompt, kScreensPrompt}),
              (std::vector<std::string>{kSetupPrompt, kScreensPrompt, kSetupPrompt}));
}

TEST_F(SetupMenuTest, F2OpensTheDisplaySetup) {
    PushFunctionKey(2);
    PushEsc();  // leaves the display setup
    PushEsc();  // leaves the submenu
    SetupMenu(p);
    EXPECT_EQ(DrawnOf({kSetupPrompt, kDisplayPrompt}),
              (std::vector<std::string>{kSetupPrompt, kDisplayPrompt, kSetupPrompt}));
}

TEST_F(SetupMenuTest, EscLeavesAtOnce) {
    PushEsc();
    SetupMenu(p);
    EXPECT_EQ(DrawnOf({kSetupPrompt}), std::vector<std::string>{kSetupPrompt});
    EXPECT_TRUE(host.keys.empty());
}

}  // namespace
