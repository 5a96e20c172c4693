// The Scale menu: typed ranges, the zoom about its dotted cursor with key-repeat acceleration,
// and autoscale from the menu.

#include "display/scale_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/keys.h"
#include "display/axis_labels.h"
#include "display/channels.h"
#include "frame/screen/screen.h"
#include "tests/support/screen_program.h"

namespace {

// Drawn strings are compared whole, so the uneven spacing in these two prompts is part of what is
// expected.
constexpr char kAxisPrompt[] = "F1: Left Channel   F2:Right Channel   F3:X Axis";
constexpr char kActionPrompt[] = "F1: Enter Values   F2: Zoom   F3: AutoScale";

// Sets up a program with a fake screen and keyboard. The menu functions read keys until they are
// told to leave, so a test queues the complete key sequence, closing Esc included, before the
// call.
class ScaleMenuTest : public testing::Test, protected ScreenProgram {
  protected:
    // The display kind is a parameter so that a derived fixture can run on a display with another
    // layout. Axes 1 and 3 start at 0 to 100, which makes a position along the axis read as a
    // percentage.
    explicit ScaleMenuTest(DisplayKind kind = DisplayKind::Colour720x348) : ScreenProgram(kind) {
        SetRange(1, 0, 100);
        SetRange(3, 0, 100);
    }

    // Axes are numbered from 1 while the arrays start at 0. The upper end is not stored: it is the
    // minimum plus the span, as Max computes it.
    void SetRange(int axis, float min, float span) {
        p.scan.axisMin[axis - 1] = min;
        p.scan.axisSpan[axis - 1] = span;
    }
    float Min(int axis) const { return p.scan.axisMin[axis - 1]; }
    float Max(int axis) const { return p.scan.axisMin[axis - 1] + p.scan.axisSpan[axis - 1]; }

    // Character 0 marks a key that has just a scan code. The gap is the time in ticks since the
    // key before, which decides how far a cursor key moves.
    void PushScan(uint8_t scan, uint32_t gapTicks = 0) { host.PushKey(0, scan, gapTicks); }
    void PushFunctionKey(int n) { PushScan(FunctionKeyScan(n)); }
    void PushEsc() { host.PushKey(kCharEsc, kScanEsc); }

    // Counts exact matches among the strings recorded so far, so a test that repeats a step has to
    // clear the record first.
    long Drawn(const std::string& text) const {
        return std::ranges::count(host.strings, text, &FakeHost::DrawnString::text);
    }
    // The colours in which `text` was drawn, in order.
    std::vector<int> ColoursOf(const std::string& text) const {
        std::vector<int> colours;
        for (const auto& s : host.strings) {
            if (s.text == text) {
                colours.push_back(s.colour);
            }
        }
        return colours;
    }
    // Returns a copy, so that later drawing does not alter a picture saved for comparison.
    std::vector<uint8_t> Pixels() const { return gfx.pages[0].pixels; }
};

TEST(CursorStep, GrowsOnQuickKeysUpToTheLargestAndFallsBackAfterAPause) {
    struct Case {
        int previous;
        int gap;
        int expected;
    };
    const Case cases[] = {
        {2, 0, 7},   {2, 6, 7},  {7, 3, 12}, {32, 1, 37}, {37, 1, 40},
        {40, 1, 40}, {17, 7, 2}, {40, 8, 2}, {2, 7, 2},   {12, 500, 2},
    };
    // A gap of up to 6 ticks adds 5 to the previous step, held at 40, so 37 gives 40 rather than
    // 42. From 7 ticks on the step falls back to 2, whatever it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "previous " << c.previous << " gap " << c.gap);
        EXPECT_EQ(NextCursorStep(c.previous, c.gap), c.expected);
    }
}

TEST(CursorStep, HeldKeyMovesBy2Then7Then12UpTo40) {
    CursorPace pace;
    std::vector<int> steps;
    uint16_t stamp = 1000;
    for (int key = 0; key < 11; ++key) {
        // The first key has no predecessor and moves by 2; those after it come 2 ticks apart and
        // count as quick.
        steps.push_back(pace.Next(stamp));
        stamp += 2;
    }
    // The loop has already moved the stamp 2 ticks past the last key, so the gap here is 9 and the
    // step returns to 2.
    steps.push_back(pace.Next(static_cast<uint16_t>(stamp + 7)));
    EXPECT_EQ(steps, (std::vector<int>{2, 7, 12, 17, 22, 27, 32, 37, 40, 40, 40, 2}));
}

TEST(CursorStep, GapIsMeasuredAcrossTheWrapOfTheStamp) {
    CursorPace pace;
    // This first key sets the step to 2 and stores the stamp. In 16-bit unsigned arithmetic 2 -
    // 65534 is 4, a quick key, whereas a plain int difference would be -65532.
    pace.Next(65534);
    EXPECT_EQ(pace.Next(2), 7);  // four ticks later, past the wrap
}

struct ZoomCase {
    const char* name;
    int axis;
    std::vector<uint8_t> moves;  // keys before the zoom key
    int zoomKey;                 // 1 zoom in, 2 zoom out
    float min;
    float max;
};

// The expected centre is the cursor's position divided by the interior's extent, times the span of
// 100. Zooming in leaves 25 on either side of it and zooming out 100. Three quick steps right are
// 2 + 7 + 12 = 21, which takes the cursor from 311 to 332. On a vertical axis positions count down
// from the top, so Home stands at the maximum, and one step down from 126 gives 128, or 100 * 125
// / 253.
TEST_F(ScaleMenuTest, ZoomAboutTheCursor) {
    // The x interior is 623 pixels wide, the vertical one 253 high; the cursor starts halfway.
    const ZoomCase cases[] = {
        {"x, middle, in", 3, {}, 1, 100.0f * 311 / 623 - 25, 100.0f * 311 / 623 + 25},
        {"x, home, in", 3, {kScanHome}, 1, -25, 25},
        {"x, page up, out", 3, {kScanPgUp}, 2, 0, 200},
        {"x, right three times quickly",
         3,
         {kScanRight, kScanRight, kScanRight},
         1,
         100.0f * 332 / 623 - 25,
         100.0f * 332 / 623 + 25},
        {"x, left does not pass 0", 3, {kScanHome, kScanLeft}, 1, -25, 25},
        {"left axis, home is the top", 1, {kScanHome}, 1, 75, 125},
        {"left axis, down lowers the centre",
         1,
         {kScanDown},
         2,
         100.0f * (253 - 128) / 253 - 100,
         100.0f * (253 - 128) / 253 + 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has changed the range, and the expected values hold only from 0 to 100.
        SetRange(c.axis, 0, 100);
        for (uint8_t scan : c.moves) {
            PushScan(scan, 1);
        }
        PushFunctionKey(c.zoomKey);
        // Esc ends the zoom but keeps the ranges already taken.
        PushEsc();
        Zoom(p, c.axis);
        EXPECT_NEAR(Min(c.axis), c.min, 1e-3);
        EXPECT_NEAR(Max(c.axis), c.max, 1e-3);
    }
}

TEST(ZoomedRange, ARangeARealCannotHoldIsNotTaken) {
    // Doubling the span of 3e38 gives 6e38, above the largest float of about 3.4e38. The range
    // comes back unchanged instead of turning infinite.
    const AxisRange wide{-2e38f, 3e38f};
    const AxisRange out = ZoomedRange(wide, 0.5f, ZoomDirection::Out);
    EXPECT_EQ(out.min, wide.min);
    EXPECT_EQ(out.span, wide.span);
    // 1e-45f becomes the smallest positive float, and half of it rounds to 0.
    const AxisRange tiny{1.0f, 1e-45f};
    const AxisRange in = ZoomedRange(tiny, 0.5f, ZoomDirection::In);
    EXPECT_EQ(in.span, tiny.span) << "halving the smallest span would leave none";
    // The 0.5 is a fraction of the range, not a value on the axis: the centre is 50, and the
    // doubled span runs from -50 to 150.
    const AxisRange usual = ZoomedRange(AxisRange{0, 100}, 0.5f, ZoomDirection::Out);
    EXPECT_FLOAT_EQ(usual.min, -50);
    EXPECT_FLOAT_EQ(usual.span, 200);
}

TEST(ZoomedRange, ARangeFinerThanARealCanResolveIsNotTaken) {
    // Around 1000 reals lie 2^-14 (about 6.1e-5) apart. A span of 2^-10 has ticks 1e-4 apart;
    // half of it would have ticks 5e-5 apart, finer than any two values there can differ.
    const float limit = std::ldexp(1.0f, -10);
    // Halving this span lands exactly on the limit, which is still accepted; the next halving is
    // the one refused.
    const AxisRange wider{1000.0f, 2 * limit};
    EXPECT_EQ(ZoomedRange(wider, 0.5f, ZoomDirection::In).span, limit);
    const AxisRange atLimit{1000.0f, limit};
    const AxisRange kept = ZoomedRange(atLimit, 0.5f, ZoomDirection::In);
    EXPECT_EQ(kept.min, atLimit.min);
    EXPECT_EQ(kept.span, atLimit.span);
    // At the limit the way back out stays open.
    EXPECT_EQ(ZoomedRange(atLimit, 0.5f, ZoomDirection::Out).span, 2 * limit);
    // Near zero the reals lie closer together: far smaller spans are still resolved.
    EXPECT_EQ(ZoomedRange(AxisRange{-1e-30f, 2e-30f}, 0.5f, ZoomDirection::In).span, 1e-30f);
}

TEST_F(ScaleMenuTest, ZoomingInStopsWhereTheLabelsWouldBeFinerThanTheData) {
    SetRange(1, 1000, 1);
    // Twenty keys are ten more than the range can take. The refused ones must neither change the
    // range nor end the zoom, which still waits for Esc.
    for (int key = 0; key < 20; ++key) {
        PushFunctionKey(1);
    }
    PushEsc();
    Zoom(p, 1);
    const float span = p.scan.axisSpan[0];
    EXPECT_EQ(span, std::ldexp(1.0f, -10)) << "ten halvings and no more";
    // Each halving is about a point close to the middle, so the result stays inside the range it
    // started from.
    EXPECT_GE(Min(1), 1000);
    EXPECT_LE(Max(1), 1001);
    // The distance from the upper end to the next float above it; labels with a smaller step could
    // not differ from one another there.
    const float spacing = std::nextafter(Max(1), 2000.0f) - Max(1);
    EXPECT_GE(ComputeAxisLabels(1, Min(1), span).step, spacing);
}

TEST_F(ScaleMenuTest, ZoomWorkedExampleAroundTheMiddle) {
    PushFunctionKey(1);
    PushEsc();
    Zoom(p, 3);
    // The cursor starts at 311 of 623 pixels, not at an exact half: the centre is 49.92, and 25 to
    // either side gives 24.92 and 74.92.
    EXPECT_NEAR(Min(3), 24.92f, 0.005f);
    EXPECT_NEAR(Max(3), 74.92f, 0.005f);
    EXPECT_EQ(Drawn(" F1: Zoom In    F2: Zoom Out"), 1);
}

TEST_F(ScaleMenuTest, ZoomCursorReturnsToTheMiddleAfterEachZoom) {
    PushScan(kScanHome);
    PushFunctionKey(1);  // about 0: -25 .. 25
    PushFunctionKey(1);  // about the middle again: -12.5 .. 12.5
    PushEsc();
    Zoom(p, 3);
    // The second zoom starts from -25 to 25, where pixel 311 of 623 stands for about -0.04. The
    // tolerance is fine enough to tell this from an exact 0.
    const float centre = -25 + 50.0f * 311 / 623;
    EXPECT_NEAR(Min(3), centre - 12.5f, 1e-3);
    EXPECT_NEAR(Max(3), centre + 12.5f, 1e-3);
}

TEST_F(ScaleMenuTest, SlowKeysMoveTheCursorByTheSmallestStep) {
    // The first key moves by 2 even at a gap of 1, since no key came before it. The gaps of 7 and
    // 9 both count as pauses, 7 being the shortest that does.
    PushScan(kScanRight, 1);
    PushScan(kScanRight, 7);
    PushScan(kScanRight, 9);
    PushFunctionKey(1);
    PushEsc();
    Zoom(p, 3);
    const float centre = 100.0f * (311 + 2 + 2 + 2) / 623;
    EXPECT_NEAR(Min(3), centre - 25, 1e-3);
}

TEST_F(ScaleMenuTest, EscInTheZoomLeavesRangeAndPlotAsTheyWere) {
    const std::vector<uint8_t> before = Pixels();
    // The moves leave the cursor away from the middle, so Esc has to erase it where it now stands
    // and not where it began.
    PushScan(kScanRight);
    PushScan(kScanLeft);
    PushScan(kScanLeft);
    PushEsc();
    Zoom(p, 3);
    EXPECT_EQ(Min(3), 0);
    EXPECT_EQ(Max(3), 100);
    // Only the prompt line changed: no cursor dot is left in the plot.
    const std::vector<uint8_t> after = Pixels();
    const int width = gfx.pages[0].width;
    // Pixels are stored row by row, so this is the index of the first pixel in the row below the
    // menu's interior. The rows above are left out because the prompt was drawn there.
    const size_t belowMenu = static_cast<size_t>(width) * (p.screen.menuInterior.y1 + 1);
    EXPECT_TRUE(std::equal(before.begin() + static_cast<std::ptrdiff_t>(belowMenu), before.end(),
                           after.begin() + static_cast<std::ptrdiff_t>(belowMenu)));
}

struct CursorShape {
    int axis;
    int position;
    int gap;  // pixels between dots along the line
};

TEST_F(ScaleMenuTest, CursorIsALineOfDotsThatASecondDrawingRemoves) {
    const GfxRect& r = p.screen.plotInterior;
    // Covers a middle position, the left edge, and the bottom edge of the vertical extent. The x
    // axis has its dots 3 pixels apart and the vertical axes 5.
    const CursorShape shapes[] = {{3, 311, 3}, {3, 0, 3}, {1, 126, 5}, {2, 253, 5}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(testing::Message() << "axis " << s.axis << " at " << s.position);
        const std::vector<uint8_t> before = Pixels();
        DrawZoomCursor(p, s.axis, s.position);
        const Surface& page = gfx.pages[0];
        int dots = 0;
        for (int y = 0; y < page.height; ++y) {
            for (int x = 0; x < page.width; ++x) {
                // A dot is a pixel that differs from the saved picture, whatever its colour, so
                // drawing that changes no pixel would not be counted.
                if (page.At(x, y) == before[static_cast<size_t>(y) * page.width + x]) {
                    continue;
                }
                ++dots;
                // For the x axis the cursor is a vertical line, so its dots run along y and its
                // position is measured in x; for the other axes it is the reverse.
                const int along = s.axis == 3 ? y - r.y0 : x - r.x0;
                const int across = s.axis == 3 ? x - r.x0 : y - r.y0;
                EXPECT_EQ(across, s.position);
                EXPECT_EQ(along % s.gap, 0);
            }
        }
        const int length = s.axis == 3 ? r.y1 - r.y0 : r.x1 - r.x0;
        // Both ends count: a length of 253 with a gap of 3 has dots at 0, 3 and so on to 252,
        // which is 84 + 1.
        EXPECT_EQ(dots, length / s.gap + 1);
        // Pen mode and colour must be back to normal after the call, or whatever is drawn next
        // would inherit the cursor's.
        EXPECT_EQ(gfx.state.penMode, kModeReplace);
        EXPECT_EQ(gfx.state.penColor, p.colours.pens[0]);
        DrawZoomCursor(p, s.axis, s.position);
        EXPECT_EQ(Pixels(), before);
    }
}

TEST_F(ScaleMenuTest, ZoomExtentIsTheInteriorInDevicePixels) {
    EXPECT_EQ(ZoomExtent(p, 3), 623);
    EXPECT_EQ(ZoomExtent(p, 1), 253);
    EXPECT_EQ(ZoomExtent(p, 2), 253);
}

class ScaledScaleMenuTest : public ScaleMenuTest {
  protected:
    ScaledScaleMenuTest() : ScaleMenuTest(DisplayKind::Colour640x480) {}
};

TEST_F(ScaledScaleMenuTest, CursorReturnsToLayoutCoordinatesOnAMappedDisplay) {
    ASSERT_TRUE(p.frame.layoutScaled);
    DrawZoomCursor(p, 3, ZoomExtent(p, 3) / 2);
    // The cursor is placed in device pixels, so the layout mapping must be on again afterwards for
    // code that draws in layout coordinates.
    EXPECT_TRUE(gfx.state.layoutActive);
}

struct RangeCase {
    const char* name;
    std::string keys;  // typed into the two entries; Esc is \x1b
    float min;
    float max;
};

TEST_F(ScaleMenuTest, EnterRangeTakesBothEndsOrKeepsThem) {
    const RangeCase cases[] = {
        {"both ends typed", "10\r20\r", 10, 20},
        {"enter alone keeps the lower end", "\r50\r", 0, 50},
        {"enter alone keeps the upper end", "5\r\r", 5, 100},
        {"a semicolon keeps its end", ";\r80\r", 0, 80},
        {"esc in the first entry", "7\x1b", 0, 100},
        {"esc in the second entry", "7\r8\x1b", 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetRange(1, 0, 100);
        host.PushText(c.keys);
        EnterRange(p, 1);
        EXPECT_FLOAT_EQ(Min(1), c.min);
        EXPECT_FLOAT_EQ(Max(1), c.max);
        // An empty queue shows that the entry took its keys and no more: after Esc in the first
        // entry no second one is waiting for input.
        EXPECT_TRUE(host.keys.empty());
    }
}

TEST_F(ScaleMenuTest, EnterRangeRefusesAMaximumNotAboveTheMinimumOrASpanTooWide) {
    // In turn a maximum below the minimum, one equal to it, and a span of 6e38 that a float cannot
    // hold although both ends can.
    for (const char* refused : {"30\r20\r", "40\r40\r", "-3e38\r3e38\r"}) {
        SCOPED_TRACE(refused);
        host.strings.clear();
        SetRange(1, 0, 100);
        const int beeps = host.beeps;
        host.PushText(refused);
        // The accepted pair is queued in advance because EnterRange asks again by itself after a
        // refusal, starting from the minimum. That is why both prompts are counted twice below.
        host.PushText("1\r2\r");
        EnterRange(p, 1);
        EXPECT_EQ(Drawn(" Invalid! "), 1);
        EXPECT_EQ(host.beeps, beeps + 1);
        EXPECT_EQ(Drawn("Enter Min Value: "), 2);
        EXPECT_EQ(Drawn("  Enter Max Value: "), 2);
        EXPECT_FLOAT_EQ(Min(1), 1);
        EXPECT_FLOAT_EQ(Max(1), 2);
    }
}

TEST_F(ScaleMenuTest, MenuAutoscalesTheChosenAxisAndComesBackToItsPrompts) {
    p.scan.pointsPerScan = 100;  // the x axis shows Index: 1 .. pointsPerScan before a scan
    PushFunctionKey(5);          // not an axis: ignored
    PushFunctionKey(3);          // x axis
    PushFunctionKey(3);          // AutoScale
    PushEsc();                   // back to the axis prompt
    PushEsc();                   // leave
    ScaleMenu(p);
    EXPECT_FLOAT_EQ(Min(3), 1);
    EXPECT_FLOAT_EQ(Max(3), 100);
    const int normal = p.colours.pens[0];
    const int xColour = p.colours.pens[3];
    // Drawn on entry and again after the first Esc; the ignored F5 does not draw it a third time.
    EXPECT_EQ(ColoursOf(kAxisPrompt), (std::vector<int>{normal, normal}));
    // Drawn when the axis is chosen and once more after the autoscale, in the pen of the chosen
    // axis.
    EXPECT_EQ(ColoursOf(kActionPrompt), (std::vector<int>{xColour, xColour}));
    EXPECT_EQ(gfx.state.penColor, normal);
}

TEST_F(ScaleMenuTest, MenuRunsTheRangeEntryAndTheZoomForTheChosenAxis) {
    PushFunctionKey(1);  // left axis
    PushFunctionKey(1);  // enter values
    host.PushText("2\r4\r");
    PushFunctionKey(2);  // zoom
    PushScan(kScanHome);
    PushFunctionKey(2);  // out about the top: 2 .. 6
    // The three Escs leave the zoom, then the action prompt, then the axis prompt.
    PushEsc();
    PushEsc();
    PushEsc();
    ScaleMenu(p);
    // The typed range 2 to 4 has its top at 4. Doubling the span to 4 about that point gives 2 to
    // 6.
    EXPECT_FLOAT_EQ(Min(1), 2);
    EXPECT_FLOAT_EQ(Max(1), 6);
}

}  // namespace
