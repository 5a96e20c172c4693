/*
 * Checks the screen code without a real display: a fake host supplies keys and ticks, and the
 * tests read drawn pixels back from the pages in memory. Each test builds its own ScreenFixture,
 * so no pen, page or tick count carries over. SetUpScreen has to run before the other screen
 * calls, as it settles the pens and the rectangles they draw with. The delay tests do without it,
 * since they use just the graphics state and the host's clock.
 */
#include "frame/dialogs/dialogs.h"
#include "frame/screen/screen.h"

#include <gtest/gtest.h>

#include "base/keys.h"
#include "tests/support/fake_host.h"

namespace {

// The members are built in the order they are declared, whatever the initialiser list says: gfx
// takes the host and p takes both, so moving host or gfx down would hand out references to objects
// not built yet.
struct ScreenFixture {
    explicit ScreenFixture(DisplayKind kind) : gfx(kind, host), p(gfx, host) {}
    FakeHost host;
    Gfx gfx;
    Program p;
};

// On the two-colour display the pens are reduced to 0 and 1. The pen in seventh place,
// BoxBackground, turns from 4 into 0 while the other nonzero pens turn into 1, so text and frames
// stay visible on a filled box.
TEST(ScreenSetUp, DisplaysDecidePagesLayoutAndPens) {
    struct Case {
        DisplayKind kind;
        bool secondPage;
        bool layoutScaled;
        bool twoColours;
    };
    const Case cases[] = {
        {DisplayKind::Colour720x348, true, false, false},
        {DisplayKind::Colour640x480, false, true, false},
        {DisplayKind::Mono720x348, true, true, true},
    };
    for (const auto& c : cases) {
        ScreenFixture f(c.kind);
        f.p.colours.background = 0;
        f.p.colours.pens = {15, 10, 11, 14, 12, 8, 4, 15};
        SetUpScreen(f.p);
        EXPECT_EQ(f.p.frame.secondPageAvailable, c.secondPage);
        EXPECT_EQ(f.p.frame.layoutScaled, c.layoutScaled);
        if (c.twoColours) {
            EXPECT_EQ(f.p.colours.pens, (std::array<int16_t, 8>{1, 1, 1, 1, 1, 1, 0, 1}));
        } else {
            EXPECT_EQ(f.p.colours.Of(Pen::BoxBackground), 4);
        }
        EXPECT_EQ(f.gfx.displayPage, 0);
    }
}

// The callback changes the background before the erase, so a page still in the old colour at (5,
// 5) would mean that the record was read too late.
TEST(ScreenSetUp, ColourRecordIsReadDuringSetUp) {
    ScreenFixture f(DisplayKind::Colour720x348);
    bool read = false;
    SetUpScreen(f.p, [&](ColourTable& colours) {
        read = true;
        colours.background = 1;
    });
    EXPECT_TRUE(read);
    EXPECT_EQ(f.gfx.state.backColor, 1);
    EXPECT_EQ(f.gfx.pages[0].At(5, 5), 1) << "the screen is erased in the background colour";
}

// The plot frame's bottom edge is row 300: the interior stops at 299 and the x region starts at
// 301, so neither erase touches the frame.
TEST(ScreenSetUp, InteriorsAreTheFramesShrunkByOnePixel) {
    ScreenFixture f(DisplayKind::Colour720x348);
    SetUpScreen(f.p);
    EXPECT_EQ(f.p.screen.plotInterior, (GfxRect{48, 46, 671, 299}));
    EXPECT_EQ(f.p.screen.menuInterior, (GfxRect{1, 1, 718, 19}));
    EXPECT_EQ(f.p.screen.xRegion, (GfxRect{0, 301, 719, 347}));
    EXPECT_EQ(f.p.screen.regionHeaders[1].bounds, (GfxRect{359, 21, 719, 347}));
}

// The whole screen is first painted in colour 5, so a pixel still 5 was left alone and a 0 was
// erased. The frame is drawn after that, or the paint would cover it.
TEST(ScreenErase, XRegionClearsBelowTheFrameOnly) {
    ScreenFixture f(DisplayKind::Colour720x348);
    SetUpScreen(f.p);
    GfxSetPenColor(f.gfx, 5);
    GfxPaintRect(f.gfx, f.p.screen.screen);
    SetPen(f.p, Pen::Normal);
    GfxFrameRect(f.gfx, kPlotFrame);
    EraseAxisRegion(f.p, 3);
    EXPECT_EQ(f.gfx.pages[0].At(0, 301), 0);
    EXPECT_EQ(f.gfx.pages[0].At(719, 347), 0);
    EXPECT_EQ(f.gfx.pages[0].At(100, 300), 15) << "the frame's bottom edge stays";
    EXPECT_EQ(f.gfx.pages[0].At(100, 299), 5) << "the plot interior stays";
}

// Region 1 is an L: the strip left of the frame and the left half of the strip above it. Region 2
// mirrors it on the right, so column 672, the frame's right edge, keeps its 5.
TEST(ScreenErase, AxisRegionsStopAtTheFrame) {
    ScreenFixture f(DisplayKind::Colour720x348);
    SetUpScreen(f.p);
    GfxSetPenColor(f.gfx, 5);
    GfxPaintRect(f.gfx, f.p.screen.screen);
    EraseAxisRegion(f.p, 1);
    EXPECT_EQ(f.gfx.pages[0].At(10, 200), 0) << "left of the frame";
    EXPECT_EQ(f.gfx.pages[0].At(300, 30), 0) << "above the frame, left half";
    EXPECT_EQ(f.gfx.pages[0].At(500, 30), 5) << "the right half belongs to region 2";
    EXPECT_EQ(f.gfx.pages[0].At(47, 200), 5) << "the frame column";
    EXPECT_EQ(f.gfx.pages[0].At(10, 10), 5) << "the menu strip";
    EraseAxisRegion(f.p, 2);
    EXPECT_EQ(f.gfx.pages[0].At(700, 200), 0);
    EXPECT_EQ(f.gfx.pages[0].At(672, 200), 5);
}

TEST(MessageBoxPlacement, AgainstTheRightEdgeAtThePlotTop) {
    ScreenFixture f(DisplayKind::Colour720x348);
    SetUpScreen(f.p);
    const int h = GfxCharMetric(f.gfx, kMetricLineHeight);
    for (const char* text : {"", " Invalid! ", " Must Reset Before Starting Scan ",
                             " A much longer message than the press-any-key line itself "}) {
        SCOPED_TRACE(text);
        const GfxRect box = MessageBoxRect(f.p, text);
        EXPECT_EQ(box.x1, 719);
        EXPECT_EQ(box.y0, 46);
        // An empty text leaves the press-any-key line alone in the box, two line heights tall
        // instead of four. The width follows the wider of the two lines plus 20, so a short text
        // such as " Invalid! " does not narrow the box.
        const int lines = text[0] == '\0' ? 1 : 2;
        EXPECT_NEAR(box.y1 - box.y0, (lines == 1 ? 2 : 4) * h, 1);
        const int wanted = std::max(GfxStringWidth(f.gfx, text),
                                    GfxStringWidth(f.gfx, " Press Any Key to Continue ")) +
                           20;
        EXPECT_NEAR(box.x1 - box.x0, wanted, 1);
    }
}

TEST(MessageBoxPlacement, WaitsForAKeyAndRestoresTheScreen) {
    ScreenFixture f(DisplayKind::Colour720x348);
    SetUpScreen(f.p);
    GfxSetEventCapture(f.gfx, 1);
    const auto before = f.gfx.pages[0].pixels;
    // The key is queued beforehand because the box waits for one. The empty queue at the end shows
    // that the box consumed it.
    f.host.PushKey(kCharEnter, kScanEnter);
    MessageBox(f.p, " No Calibration Chosen! ");
    EXPECT_EQ(f.gfx.pages[0].pixels, before);
    bool shown = false;
    // The pixels are back as they were by now, so the host's record of drawn strings is what
    // proves the box was shown.
    for (const auto& s : f.host.strings) {
        shown = shown || s.text == " No Calibration Chosen! ";
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(f.host.keys.empty());
}

TEST(TwoColourDisplay, BoxesAreFilledWithColourZeroAndFramedInOne) {
    ScreenFixture f(DisplayKind::Mono720x348);
    SetUpScreen(f.p);
    ShowTitleScreen(f.p);
    const Surface& page = f.gfx.pages[0];
    EXPECT_EQ(page.At(kTitleBox.x0, kTitleBox.y0), 1) << "outer frame";
    EXPECT_EQ(page.At(kTitleBox.x0 + 6, kTitleBox.y0 + 10), 1) << "inner frame";
    EXPECT_EQ(page.At(kTitleBox.x0 + 3, kTitleBox.y0 + 50), 0) << "fill";
}

TEST(TickDelay, TicksFollowTheTable) {
    struct Case {
        float seconds;
        int ticks;
    };
    // The counts agree with seconds divided by about 0.0549, rounded down: 1.5 s gives 27.3, so
    // 27. The delay itself lasts one tick more, so even 0.05 s, with a count of 0, waits for one
    // tick.
    for (const Case c :
         {Case{1.5f, 27}, Case{0.2f, 3}, Case{0.4f, 7}, Case{0.05f, 0}, Case{1.0f, 18}}) {
        EXPECT_EQ(DelayTicks(c.seconds), c.ticks) << c.seconds;
        ScreenFixture f(DisplayKind::Colour720x348);
        const uint32_t start = f.host.Ticks();
        Delay(f.gfx, c.seconds);
        EXPECT_EQ(f.host.Ticks() - start, static_cast<uint32_t>(c.ticks + 1)) << c.seconds;
    }
}

TEST(TickDelay, SurvivesTheTickCounterWrapping) {
    ScreenFixture f(DisplayKind::Colour720x348);
    // The delay begins just below 65536 and needs 19 ticks, so a tick count kept in 16 bits wraps
    // on the way. A plain comparison with an end tick would then stop too early or run on.
    f.host.AdvanceTicks(65530);
    const uint32_t start = f.host.Ticks();
    Delay(f.gfx, 1.0f);
    EXPECT_EQ(f.host.Ticks() - start, 19u);
}

}  // namespace
