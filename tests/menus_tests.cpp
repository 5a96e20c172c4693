#include "frame/menus.h"

#include <gtest/gtest.h>

#include "base/keys.h"

namespace {

GfxEvent Key(uint8_t charCode, uint8_t scanCode) {
    return GfxEvent{charCode, scanCode, 0};
}
GfxEvent FKey(int n) {
    return Key(0, FunctionKeyScan(n));
}

struct MenuCase {
    int page;
    GfxEvent key;
    SecondPage second;
    MenuAction expected;
};

TEST(MenuDecision, KeysOfBothPages) {
    const MenuCase cases[] = {
        {1, FKey(1), SecondPage::Present, MenuAction::Scan},
        {1, FKey(2), SecondPage::Present, MenuAction::Setup},
        {1, FKey(3), SecondPage::Present, MenuAction::Scale},
        {1, FKey(4), SecondPage::Present, MenuAction::Disk},
        {1, FKey(5), SecondPage::Present, MenuAction::Cursor},
        {1, FKey(6), SecondPage::Present, MenuAction::Reset},
        {1, FKey(7), SecondPage::Present, MenuAction::Quit},
        {1, FKey(8), SecondPage::Present, MenuAction::NextPage},
        {1, Key(kCharEsc, kScanEsc), SecondPage::Present, MenuAction::None},
        {1, FKey(9), SecondPage::Present, MenuAction::None},
        {2, FKey(1), SecondPage::Present, MenuAction::Smooth},
        {2, FKey(2), SecondPage::Present, MenuAction::Statistics},
        {2, FKey(3), SecondPage::Present, MenuAction::Fit},
        {2, FKey(4), SecondPage::Present, MenuAction::Calc},
        {2, FKey(5), SecondPage::Present, MenuAction::Cursor},
        {2, FKey(6), SecondPage::Present, MenuAction::Label},
        {2, FKey(7), SecondPage::Present, MenuAction::Quit},
        {2, FKey(8), SecondPage::Present, MenuAction::PreviousPage},
        {2, Key(kCharEsc, kScanEsc), SecondPage::Present, MenuAction::PreviousPage},
        {2, Key('x', 45), SecondPage::Present, MenuAction::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " scan " << int(c.key.scanCode));
        EXPECT_EQ(DecideMenuAction(c.page, c.key, c.second), c.expected);
    }
}

TEST(MenuDecision, SummaryKeyDependsOnPageAndSecondGraphicsPage) {
    const MenuCase cases[] = {
        // Page 1: the S key in any form, but only without a second graphics page.
        {1, Key('s', kScanS), SecondPage::Absent, MenuAction::Summary},
        {1, Key('S', kScanS), SecondPage::Absent, MenuAction::Summary},
        {1, Key(0, kScanS), SecondPage::Absent, MenuAction::Summary},
        {1, Key('s', kScanS), SecondPage::Present, MenuAction::None},
        // Page 2: only Alt+S (character code 0).
        {2, Key(0, kScanS), SecondPage::Absent, MenuAction::Summary},
        {2, Key('s', kScanS), SecondPage::Absent, MenuAction::None},
        {2, Key(0, kScanS), SecondPage::Present, MenuAction::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " char " << int(c.key.charCode));
        EXPECT_EQ(DecideMenuAction(c.page, c.key, c.second), c.expected);
    }
}

TEST(MenuDecision, MenuBarIsRedrawnAfterCommandsOnly) {
    EXPECT_FALSE(RedrawsMenuBar(MenuAction::None));
    EXPECT_FALSE(RedrawsMenuBar(MenuAction::Summary));
    EXPECT_TRUE(RedrawsMenuBar(MenuAction::Quit));
    EXPECT_TRUE(RedrawsMenuBar(MenuAction::NextPage));
    EXPECT_TRUE(RedrawsMenuBar(MenuAction::Scan));
}

}  // namespace
