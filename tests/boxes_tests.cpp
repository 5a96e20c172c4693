/*
 * Drives list selection and the save-and-restore stack behind nested boxes through a test host, so
 * keys, strings and pixels can all be inspected. Keys are queued before the call under test
 * because ListSelect and SaveArea read them while they run, and a walk has to end in Enter or Esc.
 * Saved areas form a stack: nextSlot and nextByte both stand at 1 when it is empty, and areas are
 * given back in the reverse of the order they were saved. Results are read from the pixel page,
 * the recorded strings and the fields of p.boxes.
 */
#include "settings/boxes/boxes.h"
#include "settings/lists/list_select.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/keys.h"
#include "frame/screen/screen.h"
#include "frame/state/program_end.h"
#include "tests/support/program_ends.h"
#include "tests/support/screen_program.h"

namespace {

class BoxesTest : public testing::Test, protected ScreenProgram {
  protected:
    // Takes the scan code first, the reverse of PushKey, since the list keys are told apart by
    // scan code alone.
    void PushScan(uint8_t scan, uint8_t charCode = 0) { host.PushKey(charCode, scan); }
    // Returns a copy, so a page kept before a call does not change with the drawing that follows.
    std::vector<uint8_t> Page() const { return gfx.pages[0].pixels; }
};

// Each entry is its text, a NUL and dots up to 10 characters: Beta takes 4 + 1 + 5. The dots would
// turn up in the drawn strings if drawing ran past the NUL.
constexpr char kEntries[] = "Alpha\0....Beta\0.....Gamma\0....";  // stride 10

struct WalkCase {
    const char* name;
    int start;
    std::vector<uint8_t> scans;  // the last one ends the walk (Enter or Esc)
    int expected;
    bool cancelled;
};

TEST_F(BoxesTest, ListSelectWalksWrapsAndEnds) {
    const WalkCase cases[] = {
        {"up from the first wraps to the last", 0, {kScanUp, kScanEnter}, 2, false},
        {"down from the last wraps to the first", 2, {kScanDown, kScanEnter}, 0, false},
        {"home goes to the first", 2, {kScanHome, kScanEnter}, 0, false},
        {"start above the maximum begins at 0", 7, {kScanDown, kScanEnter}, 1, false},
        {"other keys are ignored", 1, {kScanLeft, kScanF1, kScanEnter}, 1, false},
        {"esc keeps the entry highlighted last", 0, {kScanDown, kScanEsc}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint8_t scan : c.scans) {
            PushScan(scan);
        }
        const GfxRect box = BoxRect(100, 56, 8, 3);
        int current = c.start;
        // Preset to the opposite of the expected result, so the check fails if ListSelect leaves
        // the flag alone.
        p.cancel = !c.cancelled;
        // The stride is 10 and the highest index 2. A start of 7 is above 2 and becomes 0, so one
        // Down ends on 1.
        ListSelect(p, box, kEntries, 10, 2, current, ListDraw::Draw);
        EXPECT_EQ(current, c.expected);
        EXPECT_EQ(p.cancel, c.cancelled);
        if (!c.cancelled) {
            EXPECT_EQ(p.boxes.highlight, ItemRect(box, c.expected));
        }
    }
}

TEST_F(BoxesTest, ListSelectShowsEntriesUpToTheirNul) {
    PushScan(kScanEnter);
    int current = 0;
    std::vector<int> moves;
    ListSelect(p, BoxRect(100, 56, 8, 3), kEntries, 10, 2, current, ListDraw::Draw,
               [&](int i) { moves.push_back(i); });
    std::vector<std::string> drawn;
    for (const auto& s : host.strings) {
        drawn.push_back(s.text);
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(host.strings[1].x, 112);
    EXPECT_EQ(host.strings[1].y, 56 + 15 + 21);
    // The callback runs for the entry the list opens on, even though Enter came without a move.
    EXPECT_EQ(moves, std::vector<int>{0});
}

TEST_F(BoxesTest, ListSelectWithoutDrawingLeavesTheScreenUntilAMove) {
    PushScan(kScanEnter);
    const auto before = Page();
    int current = 1;
    ListSelect(p, BoxRect(100, 56, 8, 3), kEntries, 10, 2, current, ListDraw::Skip);
    EXPECT_EQ(Page(), before);
    EXPECT_TRUE(host.strings.empty());
}

TEST_F(BoxesTest, NestedBoxesRestoreWhatTheyCovered) {
    GfxMoveTo(gfx, 60, 100);
    GfxDrawString(gfx, "under the boxes");
    const auto original = Page();
    std::vector<GfxRect> boxes;
    std::vector<std::vector<uint8_t>> screens;
    for (int depth = 0; depth < 4; ++depth) {
        // Taken before the box opens, so screens[depth] is what closing box depth + 1 has to bring
        // back.
        screens.push_back(Page());
        const GfxRect box = BoxRect(40 + 30 * depth, 50 + 20 * depth, 10, 4);
        SetPen(p, Pen::BoxBackground);
        OpenBoxFromKey(p, depth + 1, box);
        boxes.push_back(box);
    }
    EXPECT_EQ(p.boxes.stack.nextSlot, 5);
    // Last opened, first closed: each box was saved with the one below it already on the page.
    for (int depth = 3; depth >= 0; --depth) {
        CloseBoxToKey(p, depth + 1, boxes[depth]);
        EXPECT_EQ(Page(), screens[depth]) << "after closing box " << depth + 1;
    }
    EXPECT_EQ(Page(), original);
    EXPECT_EQ(p.boxes.stack.nextSlot, 1);
    EXPECT_EQ(p.boxes.stack.nextByte, 1);
}

TEST_F(BoxesTest, FullBufferAsksToQuitAndOpensWithoutSavingWhenDeclined) {
    const GfxRect big = BoxRect(10, 30, 31, 9);  // about 23,000 bytes at four bits a pixel
    // The two bounds make one area fit and a second overflow: two areas of more than 20000 bytes
    // need more than 40000.
    ASSERT_GT(GfxImageSize(gfx, big) + 32, 20000);
    ASSERT_LT(GfxImageSize(gfx, big) + 32, 40000);
    SaveArea(p, big);
    const int32_t usedAfterFirst = p.boxes.stack.nextByte;

    PushScan(kScanEsc, kCharEsc);  // anything but F1 declines
    SaveArea(p, big);
    bool askedToQuit = false;
    for (const auto& s : host.strings) {
        askedToQuit = askedToQuit || s.text == "Confirm:  ";
    }
    EXPECT_TRUE(askedToQuit);
    EXPECT_EQ(p.boxes.stack.nextByte, usedAfterFirst) << "nothing saved past the buffer";
    // The declined area still takes a slot though it holds no bytes, so that each SaveArea keeps
    // its matching RestoreArea.
    EXPECT_EQ(p.boxes.stack.nextSlot, 3);

    RestoreArea(p, big);  // redrawn, not copied back
    EXPECT_EQ(p.boxes.stack.nextSlot, 2);
    RestoreArea(p, big);
    EXPECT_EQ(p.boxes.stack.nextSlot, 1);
    EXPECT_EQ(p.boxes.stack.nextByte, 1);
}

TEST_F(BoxesTest, FullBufferEndsTheProgramWhenQuitIsConfirmed) {
    const GfxRect big = BoxRect(10, 30, 31, 9);
    SaveArea(p, big);
    // F1 is the key that confirms quitting.
    PushScan(FunctionKeyScan(1));
    EXPECT_EQ(EndOf([&] { SaveArea(p, big); }).reason, EndReason::Quit);
}

TEST_F(BoxesTest, AFifthNestedAreaIsNeverWrittenPastTheFourthSlot) {
    const GfxRect small = BoxRect(100, 60, 4, 1);
    for (int i = 0; i < 4; ++i) {
        SaveArea(p, small);
    }
    PushScan(kScanEsc, kCharEsc);
    SaveArea(p, small);
    // nextSlot stops at 5, one past the fourth slot, and the fifth area is only counted in
    // unsavedAbove. The restores use up that count first and then free the four slots.
    EXPECT_EQ(p.boxes.stack.nextSlot, 5);
    EXPECT_EQ(p.boxes.stack.unsavedAbove, 1);
    for (int i = 0; i < 5; ++i) {
        RestoreArea(p, small);
    }
    EXPECT_EQ(p.boxes.stack.nextSlot, 1);
    EXPECT_EQ(p.boxes.stack.unsavedAbove, 0);
}

TEST_F(BoxesTest, BoxRectsFollowTheCharacterCellAndRowPitch) {
    EXPECT_EQ(BoxRect(100, 56, 14, 8), (GfxRect{100, 56, 241, 196}));
    EXPECT_EQ(KeyLabelRect(p, 3), (GfxRect{180, 3, 260, 13}));
    // KeyLabelRect also stores its result as the current highlight, so this check depends on the
    // call just before it.
    EXPECT_EQ(p.boxes.highlight, (GfxRect{180, 3, 260, 13}));
    EXPECT_EQ(ItemRect(GfxRect{100, 56, 241, 196}, 2), (GfxRect{112, 96, 229, 111}));
}

}  // namespace
