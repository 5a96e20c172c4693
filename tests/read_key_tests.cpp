// The key reader: which keys it keeps for itself, macro recording and replay, and the settings
// summary on the second graphics page.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

#include "base/keys.h"
#include "frame/keyboard/key_decision.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"
#include "gfx/gfx.h"
#include "tests/support/png_pixels.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screen_program.h"

namespace {

// Checks the key reader at two depths: a table puts single key events through DecideKey with a
// recorder and frame built by hand, and a fixture queues keys on a host and takes them out through
// ReadKey. A key the reader keeps for itself is acted on inside a read and does not come back from
// it, so its effects can be checked only after the read that passes over it. Macros lie in one
// flat array: slot n starts at word (n - 1) * kMacroKeys and has its length in lengths[n - 1].
constexpr uint8_t kF8 = 66;

uint8_t CtrlF(int n) {
    return static_cast<uint8_t>(kScanCtrlF1 + n - 1);
}
uint8_t ShiftF(int n) {
    return static_cast<uint8_t>(kScanShiftF1 + n - 1);
}

// ---- the decision table, apart from its effects ----

enum class Summary { Hidden, Shown };

// charCode is 0 for a key without a character, which is how Alt+S (0, 31) differs from a typed s
// ('s', 31).
struct DecideCase {
    const char* name;
    uint8_t charCode;
    uint8_t scanCode;
    bool recording;
    bool secondPage;
    KeyDecision expected;
    Summary summary = Summary::Hidden;
};

class DecideKeyTable : public testing::TestWithParam<DecideCase> {};

TEST_P(DecideKeyTable, Decides) {
    const DecideCase& c = GetParam();
    MacroRecorder recorder;
    recorder.recording = c.recording;
    // A slot no row expects, so a decision that copied it instead of working it out from the key
    // would fail.
    recorder.slot = 3;
    FrameState frame;
    frame.secondPageAvailable = c.secondPage;
    frame.summaryShown = c.summary == Summary::Shown;
    const KeyDecision got = DecideKey(GfxEvent{c.charCode, c.scanCode, 0}, recorder, frame);
    EXPECT_EQ(got.action, c.expected.action);
    EXPECT_EQ(got.slot, c.expected.slot);
}

constexpr bool kNo = false;  // second graphics page
constexpr bool kYes = true;

// The rows stand at the edges of the ranges: 83 and 104 lie just outside the Shift and Ctrl
// function keys, 88 and 98 are the last ones with a macro slot. The slot is counted from the first
// key, so 98 gives 98 - 94 + 1 = 5. While recording, those Ctrl keys stop it whichever slot is
// open. The names become test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Keys, DecideKeyTable,
    testing::Values(
        DecideCase{"CtrlF1Starts", 0, 94, false, kNo, {KeyAction::StartRecording, 1}},
        DecideCase{"CtrlF5Starts", 0, 98, false, kNo, {KeyAction::StartRecording, 5}},
        DecideCase{"CtrlF1Stops", 0, 94, true, kNo, {KeyAction::StopRecording, 0}},
        DecideCase{"CtrlF5Stops", 0, 98, true, kNo, {KeyAction::StopRecording, 0}},
        DecideCase{"CtrlF6Ordinary", 0, 99, false, kNo, {KeyAction::Deliver, 0}},
        DecideCase{"CtrlF10Ordinary", 0, 103, true, kNo, {KeyAction::Deliver, 0}},
        DecideCase{"ShiftF1Replays", 0, 84, false, kNo, {KeyAction::Replay, 1}},
        DecideCase{"ShiftF5Replays", 0, 88, false, kNo, {KeyAction::Replay, 5}},
        DecideCase{"ShiftF6Swallowed", 0, 89, false, kNo, {KeyAction::Swallow, 0}},
        DecideCase{"ShiftF10Swallowed", 0, 93, false, kNo, {KeyAction::Swallow, 0}},
        DecideCase{"ReplayWhileRecording", 0, 85, true, kNo, {KeyAction::Swallow, 0}},
        DecideCase{"AltSWithSecondPage", 0, 31, false, kYes, {KeyAction::ShowSummary, 0}},
        DecideCase{"AltSWhileRecording", 0, 31, true, kYes, {KeyAction::ShowSummary, 0}},
        DecideCase{"AltSWithoutSecondPage", 0, 31, false, kNo, {KeyAction::Deliver, 0}},
        DecideCase{"AltSInTheSummary", 0, 31, false, kYes, {KeyAction::Swallow, 0}, Summary::Shown},
        DecideCase{"AltSInTheSummaryWithoutSecondPage",
                   0,
                   31,
                   false,
                   kNo,
                   {KeyAction::Deliver, 0},
                   Summary::Shown},
        DecideCase{"PrintScreen", 0, 114, false, kNo, {KeyAction::PrintScreen, 0}},
        DecideCase{"PrintScreenWhileRecording", 0, 114, true, kYes, {KeyAction::PrintScreen, 0}},
        DecideCase{"PrintScreenInTheSummary",
                   0,
                   114,
                   false,
                   kYes,
                   {KeyAction::PrintScreen, 0},
                   Summary::Shown},
        DecideCase{"PlainS", 's', 31, false, kYes, {KeyAction::Deliver, 0}},
        DecideCase{"Del", 0, 83, false, kNo, {KeyAction::Deliver, 0}},
        DecideCase{"AltF1", 0, 104, false, kNo, {KeyAction::Deliver, 0}},
        DecideCase{"F8", 0, kF8, true, kYes, {KeyAction::Deliver, 0}}),
    [](const testing::TestParamInfo<DecideCase>& info) { return std::string(info.param.name); });

// ---- the reader on a screen ----

class ReadKeyTest : public testing::Test, protected ScreenProgram {
  protected:
    // The strip must hold something before a message covers it, or putting it back could not be
    // told from leaving it blank.
    void SetUp() override { DrawMenuBar(p); }

    // Gives the next key meant for the caller, after the reader has acted on its own keys queued
    // before it. An ASSERT cannot stand in a function that returns a value.
    GfxEvent Read() {
        GfxEvent event;
        EXPECT_TRUE(ReadKey(p, kWait, event));
        return event;
    }
    // The read that does not wait also lets the reader act on a last key of its own, such as the
    // one that ends a recording, so the queue is looked at afterwards. A key delivered here is
    // lost to the test.
    bool NothingLeft() {
        GfxEvent event;
        return !ReadKey(p, kNoWait, event) && gfx.queue.empty();
    }
    std::vector<uint8_t> StripPixels() {
        const Surface& page = gfx.pages[0];
        return {page.pixels.begin(), page.pixels.begin() + page.width * (kMenuStrip.y1 + 1)};
    }
    bool Drew(const std::string& text) {
        for (const auto& s : host.strings) {
            if (s.text == text && s.x == 5 && s.y == 13) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(ReadKeyTest, RecordsTwoKeysAndReplaysThem) {
    host.PushKey(0, CtrlF(2));
    host.PushKey(0, kF8);
    host.PushKey(0, kF8);
    host.PushKey(0, CtrlF(5));
    EXPECT_EQ(Read().scanCode, kF8);
    EXPECT_EQ(Read().scanCode, kF8);
    // Until this read the recording is still open, so the checks of the stored macro have to
    // follow it.
    EXPECT_TRUE(NothingLeft());  // the closing Ctrl+F5 is the reader's own
    EXPECT_FALSE(p.recorder.recording);
    EXPECT_EQ(p.recorder.slot, 2);
    EXPECT_EQ(p.macros.lengths[1], 2);
    EXPECT_EQ(p.macros.lengths[4], 0);
    // Slot 2 starts at word 200. A word has the scan code in its high byte and the character, here
    // 0, in the low one: 66 * 256 = 16896.
    EXPECT_EQ(p.macros.keyWords[200], kF8 << 8);
    EXPECT_EQ(p.macros.keyWords[201], kF8 << 8);
    EXPECT_EQ(host.beeps, 2);

    host.PushKey(0, ShiftF(2));
    EXPECT_EQ(Read().scanCode, kF8);
    EXPECT_EQ(Read().scanCode, kF8);
    EXPECT_TRUE(NothingLeft());
}

TEST_F(ReadKeyTest, TwoHundredKeysEndTheRecordingAndReplayForty) {
    host.PushKey(0, CtrlF(4));
    std::vector<uint8_t> typed;
    for (int i = 0; i < kMacroKeys; ++i) {
        typed.push_back(static_cast<uint8_t>('a' + i % 26));
        host.PushKey(typed.back());
    }
    for (int i = 0; i < kMacroKeys; ++i) {
        EXPECT_EQ(Read().charCode, typed[static_cast<size_t>(i)]);
        // The second beep comes with the two hundredth key, which is still recorded and delivered,
        // and not with the key after it.
        EXPECT_EQ(host.beeps, i + 1 < kMacroKeys ? 1 : 2) << "after key " << i + 1;
    }
    EXPECT_FALSE(p.recorder.recording);
    // The slot holds 200 words but its length is set to 40, so a replay stops at the fortieth key,
    // 'n'.
    EXPECT_EQ(p.macros.lengths[3], 40);
    EXPECT_TRUE(Drew(" Recording Macro"));
    EXPECT_FALSE(Drew(" Terminating Macro Recording"));

    host.PushKey('z');  // after the overflow nothing more is recorded
    EXPECT_EQ(Read().charCode, 'z');
    // Word 799 is the last of slot 4: it still has 'r', so 'z' did not replace it.
    EXPECT_EQ(p.macros.keyWords[3 * kMacroKeys + kMacroKeys - 1], typed.back());

    host.PushKey(0, ShiftF(4));
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(Read().charCode, typed[static_cast<size_t>(i)]);
    }
    EXPECT_TRUE(NothingLeft());
}

TEST_F(ReadKeyTest, ReplayKeyWhileRecordingIsIgnoredAndNotRecorded) {
    // If slot 3 were replayed during the recording, its 'x' would show up ahead of 'a' in the read
    // or in slot 1.
    p.macros.keyWords[2 * kMacroKeys] = 'x';
    p.macros.lengths[2] = 1;
    host.PushKey(0, CtrlF(1));
    host.PushKey(0, ShiftF(3));
    host.PushKey('a');
    host.PushKey(0, CtrlF(1));
    EXPECT_EQ(Read().charCode, 'a');
    EXPECT_TRUE(NothingLeft());
    EXPECT_EQ(p.macros.lengths[0], 1);
    EXPECT_EQ(p.macros.keyWords[0], 'a');
}

TEST_F(ReadKeyTest, AReplayKeyInsideAMacroReplaysNothing) {
    // Recording never stores a replay key, but a damaged settings file may hold one: replayed,
    // it would replay its own macro (or another that replays it) for ever.
    p.macros.keyWords[0] = static_cast<uint16_t>(ShiftF(1) << 8);  // slot 1 replays itself
    // A key behind the dropped one must still come: only the replay key is skipped, not the rest
    // of its macro.
    p.macros.keyWords[1] = 'a';
    p.macros.keyWords[kMacroKeys] = static_cast<uint16_t>(ShiftF(1) << 8);  // slot 2 replays 1
    p.macros.keyWords[kMacroKeys + 1] = 'b';
    p.macros.lengths[0] = 2;
    p.macros.lengths[1] = 2;
    host.PushKey(0, ShiftF(1));
    EXPECT_EQ(Read().charCode, 'a');
    EXPECT_TRUE(NothingLeft());
    host.PushKey(0, ShiftF(2));
    EXPECT_EQ(Read().charCode, 'b');
    EXPECT_TRUE(NothingLeft());
}

TEST_F(ReadKeyTest, ShiftF6ToF10ReplayNothing) {
    for (int slot = 0; slot < kMacroSlots; ++slot) {
        p.macros.keyWords[static_cast<size_t>(slot * kMacroKeys)] = 'x';
        p.macros.lengths[static_cast<size_t>(slot)] = 1;
    }
    for (int n = 6; n <= 10; ++n) {
        host.PushKey(0, ShiftF(n));
        EXPECT_TRUE(NothingLeft()) << "Shift+F" << n;
    }
}

TEST_F(ReadKeyTest, RecordingMessagesBorrowTheMenuStrip) {
    const std::vector<uint8_t> before = StripPixels();
    host.PushKey(0, CtrlF(1));
    host.PushKey('a');
    // Ctrl+F1 is acted on inside the next read, so the time its message stands falls between the
    // two clock readings.
    const uint32_t start = host.Ticks();
    EXPECT_EQ(Read().charCode, 'a');
    EXPECT_TRUE(Drew(" Recording Macro"));
    EXPECT_GE(host.Ticks() - start, 8u);  // the message stays for 0.4 s
    EXPECT_EQ(StripPixels(), before);

    host.PushKey(0, CtrlF(3));
    EXPECT_TRUE(NothingLeft());
    EXPECT_TRUE(Drew(" Terminating Macro Recording"));
    EXPECT_EQ(StripPixels(), before);
    EXPECT_EQ(p.recorder.slot, 1);  // the slot recorded is kept, whichever key ended it
    EXPECT_EQ(p.macros.lengths[0], 1);
    EXPECT_EQ(p.macros.lengths[2], 0);
}

// PrintScreen while the pen is somewhere in a line being typed: the picture is written, and the
// prompt line and the pen are as they were. In a macro being recorded it leaves no key.
TEST_F(ReadKeyTest, PrintScreenWritesThePictureAndLeavesEverythingAsItWas) {
    const ScratchDir data("print-screen");
    p.frame.drives.Map('c', data.Path().string());
    // The pen is put on the line where the message is drawn, with a colour set, so a message that
    // did not restore them would be noticed.
    GfxMoveTo(gfx, 100, 13);
    GfxSetPenColor(gfx, 3);
    GfxStateBuffer before;
    GfxSaveState(gfx, before);
    // Compared twice: with the screen after the key, and with the picture, which must not show the
    // message itself.
    const std::vector<uint8_t> page = gfx.pages[0].pixels;
    host.PushKey(0, kScanPrintScreen);
    host.PushKey('a');
    EXPECT_EQ(Read().charCode, 'a');
    EXPECT_TRUE(Drew(" Screen Saved as c:ql785-0001.png"));
    EXPECT_EQ(gfx.pages[0].pixels, page);
    GfxStateBuffer after;
    GfxSaveState(gfx, after);
    EXPECT_EQ(after.penX, before.penX);
    EXPECT_EQ(after.penY, before.penY);
    EXPECT_EQ(after.penColor, before.penColor);

    const RgbImage written = ReadPng(data.Path() / "ql785-0001.png");
    ASSERT_EQ(written.width, 720);
    ASSERT_EQ(written.height, 348);
    int differing = 0;
    for (int y = 0; y < written.height; ++y) {
        for (int x = 0; x < written.width; ++x) {
            // The page holds palette indices and the picture holds colours, so the index is looked
            // up before comparing.
            const Rgb c = gfx.palette[page[static_cast<size_t>(y) * 720 + x]];
            differing += written.At(x, y) != std::array<uint8_t, 3>{c.r, c.g, c.b};
        }
    }
    EXPECT_EQ(differing, 0) << "the picture shown before the key, pixel for pixel";

    host.PushKey(0, CtrlF(1));
    host.PushKey(0, kScanPrintScreen);
    host.PushKey('b');
    host.PushKey(0, CtrlF(1));
    EXPECT_EQ(Read().charCode, 'b');
    EXPECT_TRUE(NothingLeft());
    EXPECT_EQ(p.macros.lengths[0], 1);
    EXPECT_EQ(p.macros.keyWords[0], 'b');
    EXPECT_TRUE(std::filesystem::exists(data.Path() / "ql785-0002.png"));
}

TEST_F(ReadKeyTest, AltSShowsTheSummaryOnTheSecondPage) {
    ASSERT_TRUE(p.frame.secondPageAvailable);
    const std::vector<uint8_t> page0 = gfx.pages[0].pixels;
    host.displayPages.clear();
    host.drawPages.clear();
    host.PushKey(0, kScanS);
    host.PushKey('x');  // taken by the summary
    host.PushKey('y');
    EXPECT_EQ(Read().charCode, 'y');
    // To the second page and back, for showing and for drawing alike; left on the second page,
    // later output would be drawn out of sight.
    EXPECT_EQ(host.displayPages, (std::vector<int>{257, 256}));
    EXPECT_EQ(host.drawPages, (std::vector<int>{257, 256}));
    EXPECT_EQ(gfx.pages[0].pixels, page0);
}

TEST_F(ReadKeyTest, AltSWithoutSecondPageIsDelivered) {
    p.frame.secondPageAvailable = false;
    host.displayPages.clear();
    host.PushKey(0, kScanS);
    const GfxEvent key = Read();
    EXPECT_EQ(key.charCode, 0);
    EXPECT_EQ(key.scanCode, kScanS);
    // No page switch: without a second page the key goes to the caller as it came, with character
    // 0.
    EXPECT_TRUE(host.displayPages.empty());
}

TEST_F(ReadKeyTest, ReplayedKeysKeepTheirRecordedStamps) {
    host.PushKey(0, CtrlF(5));
    host.PushKey('a', 0, 20);  // well after the recording message
    host.PushKey('b', 0, 5);
    host.PushKey(0, CtrlF(5));
    const GfxEvent a = Read();
    const GfxEvent b = Read();
    EXPECT_TRUE(NothingLeft());
    // Equal stamps would let the comparison below pass with the stamps of the two keys mixed up.
    ASSERT_NE(a.stamp, b.stamp);

    // Moves the clock well past both stamps, so a replay that stamped its keys anew could not
    // match by chance.
    host.AdvanceTicks(100);
    host.PushKey(0, ShiftF(5));
    const GfxEvent replayedA = Read();
    const GfxEvent replayedB = Read();
    EXPECT_EQ(replayedA.KeyWord(), a.KeyWord());
    EXPECT_EQ(replayedA.stamp, a.stamp);
    EXPECT_EQ(replayedB.KeyWord(), b.KeyWord());
    EXPECT_EQ(replayedB.stamp, b.stamp);
}

}  // namespace
