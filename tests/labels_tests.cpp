// Label mode: where typed characters go, the keypad moves, Backspace, and what leaving the mode
// erases and draws again.

#include "display/labels.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "display/plot.h"
#include "trace_program.h"

namespace {

// Both codes are needed to tell keys apart: '8' with kScanUp is the keypad and moves the pen,
// while '8' with scan code 9 is the main digit and is typed.
struct Key {
    uint8_t charCode;
    uint8_t scanCode;
};
constexpr Key kRight{0, kScanRight};
constexpr Key kHome{0, kScanHome};
constexpr Key kBackspace{kCharBackspace, kScanBackspace};

class LabelTest : public testing::Test, protected TraceProgram {
  protected:
    explicit LabelTest(DisplayKind kind = DisplayKind::Colour720x348) : TraceProgram(kind) {
        FinishScan(50);
        p.scan.axisChannel = {kChannelA, kChannelB, kChannelIndex};
        for (int i = 1; i <= 50; ++i) {
            p.traces.values[1][i] = static_cast<float>(10 * i);
            p.traces.values[2][i] = static_cast<float>(30 * i);
        }
        SetRange(1, 0, 1000);  // labels shown in hundreds: "x10" with a raised 2
        SetRange(2, 0, 2000);
        DrawMenuBar(p);
        RedrawPlot(p);
    }

    void Push(const std::vector<Key>& keys) {
        for (const Key& k : keys) {
            host.PushKey(k.charCode, k.scanCode);
        }
    }
    // Where `text` was drawn last, in layout coordinates.
    std::optional<GfxPoint> LastDrawn(const std::string& text) const {
        // Later matches overwrite earlier ones. The result stays nullopt if the text was not
        // drawn, and nullopt compares unequal to any point, so such a test fails cleanly.
        std::optional<GfxPoint> at;
        for (const auto& s : host.strings) {
            if (s.text == text) {
                at = GfxPoint{static_cast<int16_t>(s.x), static_cast<int16_t>(s.y)};
            }
        }
        return at;
    }
    // Copies full-width rows from y0 to y1 inclusive, hence y1 + 1 for the end. Pixels beside the
    // plot are therefore part of a comparison too.
    std::vector<uint8_t> Rows(int y0, int y1) const {
        const Surface& page = gfx.pages[0];
        return std::vector<uint8_t>(
            page.pixels.begin() + static_cast<std::ptrdiff_t>(y0) * page.width,
            page.pixels.begin() + static_cast<std::ptrdiff_t>(y1 + 1) * page.width);
    }
};

TEST_F(LabelTest, CharactersGoAtThePenWhichTheKeypadMovesByCellsAndLines) {
    struct Case {
        const char* name;
        std::vector<Key> keys;  // before the Q
        // Where the Q must land, which reveals the pen. For Right, A, Home the pen goes from 90 to
        // 99, to 108 after the A, then back one cell and up one line to (99, 126).
        GfxPoint q;
    };
    // A 9 x 14 cell: typing starts at (90, 140).
    const Case cases[] = {
        {"start", {}, {90, 140}},
        {"Right", {kRight}, {99, 140}},
        {"Right, A, then Home", {kRight, {'A', 30}, kHome}, {99, 126}},
        {"Left", {{0, kScanLeft}}, {81, 140}},
        {"Up", {{0, kScanUp}}, {90, 126}},
        {"Down", {{0, kScanDown}}, {90, 154}},
        {"PgUp", {{0, kScanPgUp}}, {99, 126}},
        {"End", {{0, kScanEnd}}, {81, 154}},
        {"PgDn", {{0, kScanPgDn}}, {99, 154}},
        {"keypad 8 with NumLock on", {{'8', kScanUp}}, {90, 126}},
        {"keypad 5, - and +",
         {{'5', kScanKp5}, {'-', kScanKpMinus}, {'+', kScanKpPlus}},
         {90, 140}},
        {"the digit 8 of the main keys", {{'8', 9}}, {99, 140}},
        {"Backspace at the start", {kBackspace}, {81, 140}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.strings.clear();
        PushEnter();  // the message box
        Push(c.keys);
        Push({{'Q', 16}, {kCharEsc, kScanEsc}});
        LabelMode(p);
        EXPECT_EQ(LastDrawn("Q"), c.q);
        // Esc was queued last, so an empty queue shows that label mode read every key up to it.
        EXPECT_TRUE(host.keys.empty());
    }
    EXPECT_EQ(Drawn(" Type <Esc> to Leave Label Mode "), 1);
}

TEST_F(LabelTest, KeypadKeysDrawNothingAndTheMainDigitIsTyped) {
    host.strings.clear();
    PushEnter();
    // Keypad 8 lifts the pen from 140 to 126 and keypad 5 leaves it there. Had either been typed,
    // the main 8 would not stand at (90, 126).
    Push({{'8', kScanUp}, {'5', kScanKp5}, {'8', 9}, {kCharEsc, kScanEsc}});
    LabelMode(p);
    EXPECT_EQ(Drawn("5"), 0);
    EXPECT_EQ(LastDrawn("8"), (GfxPoint{90, 126}));
}

TEST_F(LabelTest, BackspaceBlanksTheCellLeftOfThePenWithNoStopAtTheStart) {
    PushEnter();
    Push({kBackspace, kBackspace, {kCharEsc, kScanEsc}});
    LabelMode(p);
    // The pen steps from 90 to 81 and then to 72, and the blank is drawn at the new place.
    EXPECT_EQ(LastDrawn(" "), (GfxPoint{72, 140}));
}

TEST_F(LabelTest, EscClearsTheStripAndTheBandAboveThePlotAndDrawsThePowersOfTenAgain) {
    const int bandTop = p.screen.menuInterior.y1 + 2;  // below the strip's frame
    const int bandBottom = p.screen.plotInterior.y0 - 2;
    const std::vector<uint8_t> band = Rows(bandTop, bandBottom);
    ASSERT_NE(LastDrawn("x10"), std::nullopt) << "the left and right labels carry a power of ten";
    PushEnter();
    host.PushText("Hi");  // inside the plot
    // "Hi" leaves the pen at x = 108, and eight lines up take y from 140 to 140 - 8 * 14 = 28,
    // where Z goes. Z moves the pen to 117; seven lines down give y = 126 and nine cells left give
    // x = 117 - 81 = 36, where W goes.
    Push(std::vector<Key>(8, Key{0, kScanUp}));
    host.PushText("Z");  // in the band above the plot
    Push(std::vector<Key>(7, Key{0, kScanDown}));
    Push(std::vector<Key>(9, Key{0, kScanLeft}));
    host.PushText("W");  // beside the plot, left of its frame
    Push({{kCharEsc, kScanEsc}});
    LabelMode(p);
    ASSERT_EQ(LastDrawn("Z"), (GfxPoint{108, 28}));
    ASSERT_EQ(LastDrawn("W"), (GfxPoint{36, 126}));

    EXPECT_EQ(Rows(bandTop, bandBottom), band) << "the label in the band is gone, the notes back";
    const Surface& page = gfx.pages[0];
    const GfxRect& strip = p.screen.menuInterior;
    for (int y = strip.y0; y <= strip.y1; ++y) {
        for (int x = strip.x0; x <= strip.x1; ++x) {
            ASSERT_EQ(page.At(x, y), p.colours.background) << "strip at " << x << ", " << y;
        }
    }
    EXPECT_EQ(page.At(strip.x0 - 1, strip.y0 - 1), p.colours.pens[0]) << "the strip is framed";
    // The rows as label mode left them are kept and the traces drawn afresh; a plot that does not
    // change had no label left in it.
    const std::vector<uint8_t> plot = Rows(p.screen.plotInterior.y0, p.screen.plotInterior.y1);
    RedrawTraces(p);
    EXPECT_EQ(Rows(p.screen.plotInterior.y0, p.screen.plotInterior.y1), plot)
        << "no label is left inside the plot";
    int wPixels = 0;
    // Searches the W's cell, nine pixels wide from x = 36 to 44, in the rows from 116 down to the
    // y it was drawn at.
    for (int y = 126 - 10; y <= 126; ++y) {
        for (int x = 36; x < 45; ++x) {
            wPixels += page.At(x, y) != p.colours.background;
        }
    }
    EXPECT_GT(wPixels, 0) << "a label beside the plot stays";
}

class MappedLabelTest : public LabelTest {
  protected:
    MappedLabelTest() : LabelTest(DisplayKind::Colour640x480) {}
};

TEST_F(MappedLabelTest, TypingIsInDevicePixelsAndLayoutCoordinatesComeBack) {
    // Without scaling, device and layout coordinates would coincide and the test would prove
    // nothing.
    ASSERT_TRUE(p.frame.layoutScaled);
    PushEnter();
    Push({{'Q', 16}, {kCharEsc, kScanEsc}});
    // Scaling back multiplies x by 720 / 640 and y by 348 / 480: 80 becomes 90, and 140 becomes
    // 101.5, which rounds to 102. Typing in layout coordinates would have given (90, 140).
    LabelMode(p);
    // An 8 x 14 device cell: the Q stands at device (80, 140), which is layout (90, 101.5).
    EXPECT_EQ(LastDrawn("Q"), (GfxPoint{90, 102}));
    EXPECT_TRUE(gfx.state.layoutActive);
}

}  // namespace
