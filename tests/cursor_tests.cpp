// Cursor mode: where the cursor starts and how far each key moves it, the read-out, the two
// calibration slots, changing a value, and how the mode leaves the plot.

#include "display/cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/plot.h"
#include "processing/choose_axis.h"
#include "trace_program.h"

namespace {

constexpr char kCursorMessage[] = " F1 to Set Cal Points, F2 to Change Data ";
// A key this many ticks after the one before it, which comes well after the time the program
// took for the earlier keys: a pause that resets the cursor's step.
constexpr uint32_t kPause = 50;

// The rows pin the rule's edges. A gap of 6 ticks still counts as quick and one of 7 as a pause;
// 16 + 5 = 21 is cut to the largest step, 19. With a largest step of 0 a quick key gives 0, yet a
// pause still gives 1, so the cursor can always be moved by waiting.
TEST(NextPointStep, GrowsByFiveOnQuickKeysUpToTheLargestAndIsOneAfterAPause) {
    struct Case {
        int previous;
        int gap;
        int largest;
        int expected;
    };
    const Case cases[] = {
        {1, 0, 19, 6},  {6, 6, 19, 11}, {11, 3, 19, 16}, {16, 1, 19, 19}, {19, 1, 19, 19},
        {16, 7, 19, 1}, {1, 0, 0, 0},   {0, 2, 0, 0},    {0, 7, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.previous << " after " << c.gap << " ticks");
        EXPECT_EQ(NextPointStep(c.previous, c.gap, c.largest), c.expected);
    }
}

class CursorTest : public testing::Test, protected TraceProgram {
  protected:
    // 100 points with x showing the point's index, so a read-out of x names the point itself. The
    // left trace runs from 0 to 6 and its axis from -1 to 7, which keeps the trace off the plot's
    // edges. The right axis shows nothing until a test gives it a channel.
    CursorTest() {
        FinishScan(100);
        p.scan.axisChannel = {kChannelA, kChannelNull, kChannelIndex};
        for (int i = 1; i <= 100; ++i) {
            p.traces.values[1][i] = static_cast<float>(i % 7);
        }
        SetRange(1, -1, 8);
        RedrawTraces(p);
    }

    // The point of every x read-out drawn, in order.
    std::vector<int> CursorPoints() const {
        // Works only while x shows the index: stoi skips the padding blanks and stops at the
        // decimal point, so "X =           12." gives 12. A key that leaves the cursor in place
        // still adds an entry if the read-out is drawn again.
        std::vector<int> points;
        for (const auto& s : host.strings) {
            if (s.text.rfind("X =", 0) == 0) {
                points.push_back(std::stoi(s.text.substr(3)));
            }
        }
        return points;
    }
    std::vector<uint8_t> PlotPixels() const {
        const GfxRect& r = p.screen.plotInterior;
        std::vector<uint8_t> pixels;
        for (int y = r.y0; y <= r.y1; ++y) {
            for (int x = r.x0; x <= r.x1; ++x) {
                pixels.push_back(gfx.pages[0].At(x, y));
            }
        }
        return pixels;
    }
    // The plot shows the traces and nothing else: no cursor line is left behind.
    void ExpectPlotOfTracesOnly() {
        // The pixels must be taken before the redraw, which makes the reference picture in the
        // same place. As the redraw uses the current values, this also fails if the mode changed a
        // trace or an axis without drawing it again.
        const std::vector<uint8_t> shown = PlotPixels();
        RedrawTraces(p);
        EXPECT_EQ(shown, PlotPixels());
    }
    // Every key has to be queued before this call, in the order the mode will ask for them, with
    // an Esc last to end the cursor loop.
    void Run() { CursorMode(p, ChooseAxis); }
    // Answers the message shown before the cursor loop starts; it draws no read-out of its own.
    void PushAnyKey() { PushEnter(); }
};

TEST_F(CursorTest, StartsInTheMiddleOfTheVisiblePointsAndLeavesNoLineOnEsc) {
    PushAnyKey();
    PushEsc();
    Run();
    EXPECT_EQ(Drawn(kCursorMessage), 1);
    // The middle is rounded down: (1 + 100) / 2 gives 50.
    EXPECT_EQ(CursorPoints(), std::vector<int>{50});
    EXPECT_TRUE(p.cancel) << "Esc in the cursor loop ends the mode with the flag set";
    ExpectPlotOfTracesOnly();
}

TEST_F(CursorTest, HomeAndPgUpReachTheEndsOfTheXRangeAndRightStopsAtTheLast) {
    // The arguments after the axis are its minimum and its span, so x runs from 20 to 80.
    SetRange(3, 20, 60);
    PushAnyKey();
    PushScan(kScanHome);
    PushScan(kScanPgUp);
    PushScan(kScanRight);
    // The pause brings the step back to one point, hence 79 after 80.
    PushScan(kScanLeft, kPause);
    PushEsc();
    Run();
    EXPECT_EQ(p.scan.firstVisible, 20);
    EXPECT_EQ(p.scan.lastVisible, 80);
    EXPECT_EQ(CursorPoints(), (std::vector<int>{50, 20, 80, 80, 79}));
}

TEST_F(CursorTest, QuickKeysMoveOneThenSixElevenSixteenPointsUpToAFifthOfTheVisiblePoints) {
    PushAnyKey();
    PushScan(kScanHome);
    PushScan(kScanRight, kPause);  // after a pause: one point
    for (int i = 0; i < 6; ++i) {
        PushScan(kScanRight);
    }
    PushEsc();
    Run();
    // 0.2 x 99 visible steps is 19.8: at most 19 points a key.
    EXPECT_EQ(CursorPoints(), (std::vector<int>{50, 1, 2, 8, 19, 35, 54, 73, 92}));
}

TEST_F(CursorTest, WithFourVisiblePointsQuickKeysDoNotMoveTheCursor) {
    // Four points make three visible steps, and 0.2 x 3 = 0.6 is cut to a largest step of 0. The
    // first Right goes from 2 to 3, the two quick ones stay there, and the one after the pause
    // reaches 4.
    FinishScan(4);
    PushAnyKey();
    PushScan(kScanRight);
    PushScan(kScanRight);
    PushScan(kScanRight);
    PushScan(kScanRight, kPause);
    PushEsc();
    Run();
    EXPECT_EQ(CursorPoints(), (std::vector<int>{2, 3, 3, 3, 4}));
}

// Counts and the index are shown as whole numbers with a trailing point, ratios and discriminators
// with an exponent. An axis without a channel adds no text, and each value is followed by three
// blanks in the same pen: 3 for x, 1 for left, 2 for right.
TEST_F(CursorTest, ReadOutShowsEachAxisThatShowsAChannelInItsFormatAndColour) {
    struct Case {
        const char* name;
        std::array<int16_t, 3> channels;
        std::array<float, 3> values;  // left, right, x
        std::vector<std::string> texts;
        std::vector<int> pens;
    };
    const Case cases[] = {
        {"index on x, A/B on the left",
         {kChannelAOverB, kChannelNull, kChannelIndex},
         {0.5f, 0, 12},
         {"X =           12.", "   ", "Y =     5.000E-01", "   "},
         {3, 3, 1, 1}},
        {"a discriminator on x, counts on both",
         {kChannelA, kChannelAMinusB, kChannelDiscA},
         {1234, -56, -0.49f},
         {"X =    -4.900E-01", "   ", "Y =         1234.", "   ", "Y =          -56.", "   "},
         {3, 3, 1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.strings.clear();
        p.scan.axisChannel = c.channels;
        for (int axis = 1; axis <= 3; ++axis) {
            p.traces.values[axis][12] = c.values[static_cast<size_t>(axis - 1)];
        }
        ShowReadout(p, 12);
        // Must stop the test on a mismatch, since the loop below indexes the drawn strings by the
        // expected count.
        ASSERT_EQ(host.strings.size(), c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(host.strings[i].text, c.texts[i]);
            EXPECT_EQ(host.strings[i].colour, p.colours.pens[static_cast<size_t>(c.pens[i])]);
        }
        EXPECT_EQ(host.strings[0].x, 5);
        EXPECT_EQ(host.strings[0].y, 13);
        // The read-out changes the pen for each axis and has to put pen 0 back for whatever is
        // drawn next.
        EXPECT_EQ(gfx.state.penColor, p.colours.pens[0]);
    }
}

TEST_F(CursorTest, TwoEntriesFillTheCalibrationSlotsAndAThirdReplacesTheOlder) {
    SetRange(3, 10, 10);  // points 10 to 20 visible
    PushAnyKey();
    PushScan(kScanHome);
    PushFunctionKey(1);
    host.PushText("5\r");
    PushScan(kScanPgUp);
    PushFunctionKey(1);
    host.PushText("7\r");
    PushScan(kScanLeft);
    PushFunctionKey(1);
    host.PushText("9\r");
    PushEsc();
    Run();
    EXPECT_EQ(Drawn(" Enter X value for This Point: "), 3);
    EXPECT_TRUE(p.scan.calibrationSet);
    // Point 10 went to slot 0 and point 20 to slot 1; the third entry, at 19, then overwrote slot
    // 0. The slots are therefore in order of filling, not of point number, and slot 1 is the next
    // to be replaced.
    EXPECT_EQ(p.scan.calPoint, (std::array<int16_t, 2>{19, 20}));
    EXPECT_EQ(p.scan.calValue, (std::array<float, 2>{9.0f, 7.0f}));
    EXPECT_EQ(p.scan.nextCalPoint, 1);
}

TEST_F(CursorTest, ANewCalibrationOfACalXAxisIsShownAtOnce) {
    ScanState& s = p.scan;
    s.calibrationSet = true;
    s.calPoint = {10, 20};
    s.calValue = {5.0f, 7.0f};
    s.axisChannel[2] = kChannelCal;
    // The x trace and its range must match the first calibration before the mode starts: 0.2 a
    // point, from 3.2 at point 1 to 23 at point 100. All points are then visible and the cursor
    // starts at 50.
    RecomputeTrace(s, p.data, p.traces, 3);
    RescaleAxis(p, 3);
    PushAnyKey();
    // The next slot is still 0, so this entry replaces (10, 5) and keeps (20, 7).
    PushFunctionKey(1);  // at point 50
    host.PushText("100\r");
    PushEsc();
    Run();
    // The line through (50, 100) and (20, 7): 3.1 a point, from -51.9 at point 1 to 255 at 100.
    EXPECT_FLOAT_EQ(p.traces.values[3][50], 100.0f);
    EXPECT_NEAR(s.axisMin[2], -51.9f, 1e-4f);
    EXPECT_NEAR(s.axisMin[2] + s.axisSpan[2], 255.0f, 1e-3f);
    ExpectPlotOfTracesOnly();
}

TEST_F(CursorTest, ASecondCalibrationPointOnTheFirstIsRefused) {
    SetRange(3, 10, 10);
    const int beeps = host.beeps;
    PushAnyKey();
    PushFunctionKey(1);
    host.PushText("5\r");
    PushFunctionKey(1);  // the same point again
    host.PushText("7\r");
    PushEsc();
    Run();
    EXPECT_EQ(Drawn(" Invalid! "), 1);
    EXPECT_EQ(host.beeps, beeps + 1);
    // Two slots on one point would define no line. The refusal leaves slot 1 empty and still next,
    // so another point can be entered there.
    EXPECT_EQ(p.scan.calPoint, (std::array<int16_t, 2>{15, 0}));
    EXPECT_EQ(p.scan.calValue, (std::array<float, 2>{5.0f, 0.0f}));
    EXPECT_EQ(p.scan.nextCalPoint, 1);
    EXPECT_FALSE(p.scan.calibrationSet);
}

TEST_F(CursorTest, ASlotNumberOutsideZeroAndOneFillsSlotZero) {
    for (int16_t slot : {int16_t{7}, int16_t{-1}, int16_t{2}}) {
        SCOPED_TRACE(slot);
        p.scan.nextCalPoint = slot;
        p.scan.calPoint = {33, 44};
        p.scan.calValue = {8.0f, 9.0f};
        ScanState expected = p.scan;
        expected.calPoint[0] = 50;
        expected.calValue[0] = 5.0f;
        expected.nextCalPoint = 1;
        // Filling slot 0 does not complete a calibration, even though slot 1 already holds point
        // 44 here.
        expected.calibrationSet = false;
        PushAnyKey();
        PushFunctionKey(1);
        host.PushText("5\r");
        PushEsc();
        Run();
        // The mode works out the visible range itself. Taking it over lets the comparison of the
        // whole state show that nothing else changed.
        expected.firstVisible = p.scan.firstVisible;
        expected.lastVisible = p.scan.lastVisible;
        EXPECT_EQ(p.scan, expected);
    }
}

TEST_F(CursorTest, WithNoCompletePointInTheXRangeItBeepsAndLeaves) {
    struct Case {
        const char* name;
        int points;
        float xMin;
    };
    const Case cases[] = {{"no data", 0, 1}, {"the range moved off the data", 100, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.strings.clear();
        FinishScan(c.points);
        SetRange(3, c.xMin, 10);
        RedrawTraces(p);
        // Taken after the redraw for this case's range, so that a difference can only come from
        // the mode.
        const std::vector<uint8_t> before = PlotPixels();
        const int beeps = host.beeps;
        PushAnyKey();  // only the message box's key
        Run();
        EXPECT_EQ(host.beeps, beeps + 1);
        EXPECT_TRUE(CursorPoints().empty());
        EXPECT_EQ(PlotPixels(), before);
    }
}

TEST_F(CursorTest, EscInAnEntryOrTheAxisChoiceCancelsOnlyThatStep) {
    // With a second trace on the plot, F2 has to ask which axis is meant, which gives the test an
    // axis choice to cancel.
    p.scan.axisChannel[1] = kChannelB;
    RedrawTraces(p);
    const ScanState before = p.scan;
    PushAnyKey();
    PushFunctionKey(1);
    PushEsc();  // in the x entry
    PushEnter();
    PushFunctionKey(2);
    PushEsc();  // in the axis choice
    PushEnter();
    PushFunctionKey(2);
    PushFunctionKey(1);
    PushEsc();  // in the y entry
    PushScan(kScanRight);
    PushEsc();  // leaves
    Run();
    // Had one of the inner Escs ended the whole mode, the keys after it would still be queued.
    EXPECT_TRUE(host.keys.empty());
    // The start, after each of the five keys that end moving, and after the move.
    EXPECT_EQ(CursorPoints(), (std::vector<int>{50, 50, 50, 50, 50, 50, 51}));
    EXPECT_EQ(p.scan.calPoint, before.calPoint);
    ExpectPlotOfTracesOnly();
}

TEST_F(CursorTest, TheReadOutAfterAnEntryStandsOnAClearedPromptLine) {
    PushAnyKey();
    PushFunctionKey(1);
    host.PushText("12345678901234567890\r");
    PushEsc();
    Run();
    // Only the first ten of the twenty digits make up the value, though all twenty were echoed on
    // the prompt line.
    ASSERT_EQ(p.scan.calValue[0], 1234567890.0f);
    // The read-out of x and the left axis is 40 characters; the entry was 51.
    const GfxRect& line = p.screen.menuInterior;
    for (int y = line.y0; y <= line.y1; ++y) {
        // The read-out starts at x = 5 with characters 9 pixels wide, so it ends before 5 + 40 x 9
        // = 365. The 51 characters of the entry reached to 464, and what lay beyond the read-out
        // must be background again.
        for (int x = 5 + 40 * 9; x <= line.x1; ++x) {
            ASSERT_EQ(gfx.pages[0].At(x, y), p.colours.background) << x << ", " << y;
        }
    }
}

TEST_F(CursorTest, F2OverwritesOneValueOfTheChosenTrace) {
    p.scan.axisChannel[1] = kChannelB;
    SetRange(2, 0, 10);
    PushAnyKey();
    PushFunctionKey(2);
    // The first F2 asks for a data change; this one answers the axis choice that follows.
    PushFunctionKey(2);  // the right axis
    host.PushText("3.5\r");
    PushEsc();
    Run();
    EXPECT_EQ(Drawn(" F1: Left Axis       F2: Right Axis"), 1);
    EXPECT_EQ(Drawn(" Enter Y value for this Point: "), 1);
    EXPECT_EQ(p.traces.values[2][50], 3.5f);
    // The left trace keeps its 50 % 7 = 1 at the same point: only the chosen axis is written.
    EXPECT_EQ(p.traces.values[1][50], 50 % 7);
    ExpectPlotOfTracesOnly();
}

}  // namespace
