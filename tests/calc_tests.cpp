// Trace arithmetic: the operations and their guards on single points, and the Calc command with
// its operation and operand lists, driven by keys.

#include "processing/calc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "display/plot.h"
#include "trace_program.h"

namespace {

struct PointCase {
    // One point: t is the target's value and v the operand's. The operations that take no operand
    // are given 0 for v.
    const char* name;
    CalcOperation operation;
    float t;
    float v;
    float expected;
};

TEST(OperateOnPoint, OperationsAndTheirGuards) {
    // A result that is undefined or too large for a float leaves t as it was: 1e10 / 1e-38 would
    // be 1e48, past the largest float of about 3.4e38. Underflow is accepted, so ten to the -50
    // becomes 0. The power has its own limit on the exponent: 20 is refused although 1e20 would
    // fit in a float.
    const PointCase cases[] = {
        {"+", CalcOperation::Add, 1.5f, 2.0f, 3.5f},
        {"-", CalcOperation::Subtract, 1.5f, 2.0f, -0.5f},
        {"*", CalcOperation::Multiply, 1.5f, 2.0f, 3.0f},
        {"/", CalcOperation::Divide, 3.0f, 2.0f, 1.5f},
        {"/ by 0 keeps the point", CalcOperation::Divide, 3.0f, 0.0f, 3.0f},
        {"/ to infinity keeps the point", CalcOperation::Divide, 1e10f, 1e-38f, 1e10f},
        {"* past the largest real keeps the point", CalcOperation::Multiply, 1e30f, 1e30f, 1e30f},
        {"+ past the largest real keeps the point", CalcOperation::Add, 3e38f, 3e38f, 3e38f},
        {"log of 100", CalcOperation::Log, 100.0f, 0.0f, 2.0f},
        {"log of 0 keeps the point", CalcOperation::Log, 0.0f, 0.0f, 0.0f},
        {"log of -5 keeps the point", CalcOperation::Log, -5.0f, 0.0f, -5.0f},
        {"log in double", CalcOperation::Log, 3.0f, 0.0f, static_cast<float>(std::log10(3.0))},
        {"ten to the 2", CalcOperation::PowerOfTen, 2.0f, 0.0f, 100.0f},
        {"ten to the -5", CalcOperation::PowerOfTen, -5.0f, 0.0f, 1e-5f},
        {"ten to the 19.9", CalcOperation::PowerOfTen, 19.9f, 0.0f,
         static_cast<float>(std::pow(10.0, static_cast<double>(19.9f)))},
        {"ten to the 20 keeps the point", CalcOperation::PowerOfTen, 20.0f, 0.0f, 20.0f},
        {"ten to the -50 is 0", CalcOperation::PowerOfTen, -50.0f, 0.0f, 0.0f},
        {"root of 2", CalcOperation::SquareRoot, 2.0f, 0.0f, std::sqrt(2.0f)},
        {"root of 0", CalcOperation::SquareRoot, 0.0f, 0.0f, 0.0f},
        {"root of -1 keeps the point", CalcOperation::SquareRoot, -1.0f, 0.0f, -1.0f},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OperateOnPoint(c.operation, c.t, c.v), c.expected);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN operand would make the sum NaN, so the guard has to catch NaN as well as infinity.
    EXPECT_EQ(OperateOnPoint(CalcOperation::Add, 4.0f, nan), 4.0f);
}

class CalcTest : public testing::Test, protected TraceProgram {
  protected:
    // Three complete points on the left axis, nothing on the right one and the index along x. With
    // the right axis empty the command goes straight to the operation list; a test that gives it a
    // channel must also queue a key for the axis choice.
    CalcTest() {
        FinishScan(3);
        p.scan.axisChannel = {kChannelA, kChannelNull, kChannelIndex};
        Fill(1, {100.0f, 0.0f, -5.0f});
    }
    // Enter on the entry `index` lines down from where the list's highlight starts.
    void Pick(int index) {
        // The count is relative to the highlight. The operation list opens on "+", but after an
        // abandoned operand it stays on the operation picked before, and Pick(0) would then pick
        // that one.
        PushDown(index);
        PushEnter();
    }
    // "Constant" is the first operand, so no Down is needed. The text has to end in a carriage
    // return to finish the entry.
    void PickConstant(const char* typed) {
        Pick(0);
        host.PushText(typed);
    }
};

TEST_F(CalcTest, DivisionByZeroAndTheLogarithmLeaveThePointsTheyCannotTake) {
    Pick(3);  // "/"
    PickConstant("0\r");
    Pick(4);  // "log": the list starts at "+" again
    PushEsc();
    CalcCommand(p);
    // Dividing by 0 keeps all three points. The logarithm then turns 100 into 2 and keeps 0 and
    // -5, which it cannot take.
    EXPECT_EQ(Trace(1, 3), (std::vector<float>{2.0f, 0.0f, -5.0f}));
    EXPECT_EQ(Drawn("Select Operation:"), 1);
    EXPECT_EQ(Drawn("Enter Constant: "), 1);

    // Forgets the strings of the first command, so the counts below belong to the second one
    // alone.
    host.strings.clear();
    Pick(5);  // ten to the power takes the points the logarithm left too
    PushEsc();
    CalcCommand(p);
    EXPECT_EQ(Trace(1, 3), (std::vector<float>{100.0f, 1.0f, 1e-5f}));
    EXPECT_EQ(Drawn("10\x18x"), 2) << "the list opened, then again after the operation";
    EXPECT_EQ(Drawn("\xFB"), 2);
    // The command has to hand back the first pen, whatever it drew with last.
    EXPECT_EQ(gfx.state.penColor, p.colours.pens[0]);
}

TEST_F(CalcTest, TheTargetAsItsOwnOperandDoublesWithPlusAndClearsWithMinus) {
    Fill(1, {1.0f, 2.0f, 3.0f});
    Pick(0);  // "+"
    Pick(1);  // "Left Axis"
    PushEsc();
    CalcCommand(p);
    EXPECT_EQ(Trace(1, 3), (std::vector<float>{2.0f, 4.0f, 6.0f}));
    // Starts from the doubled values 2, 4 and 6 that the first command left, so zeros show that
    // subtraction read the target itself.
    Pick(1);  // "-"
    Pick(1);
    PushEsc();
    CalcCommand(p);
    EXPECT_EQ(Trace(1, 3), (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

TEST_F(CalcTest, TheOtherAxisIsReadPointByPoint) {
    // A channel on the right axis gives the command two possible targets, so it asks for the axis
    // before it opens the operation list.
    p.scan.axisChannel[1] = kChannelB;
    Fill(1, {1.0f, 2.0f, 3.0f});
    Fill(2, {10.0f, 20.0f, 30.0f});
    PushFunctionKey(2);  // the right axis is the target
    Pick(3);             // "/"
    Pick(1);             // by the left axis
    PushEsc();
    CalcCommand(p);
    // Point by point: 10 / 1, 20 / 2 and 30 / 3. Dividing by a single value of the left axis would
    // give unequal results.
    EXPECT_EQ(Trace(2, 3), (std::vector<float>{10.0f, 10.0f, 10.0f}));
    EXPECT_EQ(Trace(1, 3), (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

TEST_F(CalcTest, ANullOperandAxisIsRefusedAndTheOperandListOpensAgain) {
    Pick(0);      // "+"
    Pick(2);      // "Right Axis", which shows nothing
    PushEnter();  // the message box
    // The operand list opens again with "Right Axis", index 2, still highlighted, so two moves up
    // reach index 0.
    PushScan(kScanUp);
    PushScan(kScanUp);  // from "Right Axis" to "Constant"
    PushEnter();
    host.PushText("1\r");
    PushEsc();
    CalcCommand(p);
    EXPECT_EQ(Drawn(" Null Axis! "), 1);
    // One drawing for each opening of the operand list, the first and the one after the refusal.
    EXPECT_EQ(Drawn("Constant"), 2);
    EXPECT_EQ(Trace(1, 3), (std::vector<float>{101.0f, 1.0f, -4.0f}));
    // An empty queue shows that each key went where the test meant it to; a leftover key would
    // mean a list or message took fewer than expected.
    EXPECT_TRUE(host.keys.empty());
}

TEST_F(CalcTest, AnAbandonedOperandGoesBackToTheSameOperationWithoutRedrawing) {
    Pick(2);             // "*"
    PushEsc();           // in the operand list
    // Going back does not move the highlight to "+", so Enter alone picks "*" again.
    PushEnter();         // "*" is still highlighted
    PickConstant("\r");  // nothing typed abandons it as well
    PushEnter();
    PickConstant("3\r");
    PushEsc();
    // Puts a mark on the plot that a redraw wipes out. Finding it gone at the end proves the
    // multiplication redrew the plot.
    MarkPlot();
    CalcCommand(p);
    EXPECT_EQ(Trace(1, 3), (std::vector<float>{300.0f, 0.0f, -15.0f}));
    EXPECT_EQ(Drawn("AutoScl"), 2) << "drawn when the box opened and when it opened again";
    EXPECT_FALSE(PlotMarked());
}

TEST_F(CalcTest, LeavingTheListsWithEscLeavesTheScreenBelowThePromptLineAsItWas) {
    RedrawPlot(p);
    // A reference, so the comparison after the command reads the page as it is then, while
    // `before` holds a copy.
    const Surface& page = gfx.pages[0];
    // Index of the first pixel of row y1 + 2, as the page is stored row by row. The rows above
    // hold the prompt line, which may change.
    const auto belowStrip =
        static_cast<std::ptrdiff_t>(page.width) * (p.screen.menuInterior.y1 + 2);
    const std::vector<uint8_t> before(page.pixels.begin() + belowStrip, page.pixels.end());
    Pick(0);    // "+"
    PushEsc();  // in the operand list
    PushEsc();  // in the operation list
    CalcCommand(p);
    EXPECT_EQ(std::vector<uint8_t>(page.pixels.begin() + belowStrip, page.pixels.end()), before);
    EXPECT_EQ(Trace(1, 3), (std::vector<float>{100.0f, 0.0f, -5.0f}));
}

TEST_F(CalcTest, WithNoCompletePointNothingChangesButThePlotIsRedrawn) {
    FinishScan(0);
    Pick(0);  // "+"
    PickConstant("5\r");
    PushEsc();
    MarkPlot();
    CalcCommand(p);
    // Still the 100 set by the constructor: with no complete point the added 5 must not reach the
    // stored value.
    EXPECT_EQ(p.traces.values[1][1], 100.0f);
    EXPECT_FALSE(PlotMarked());
}

TEST_F(CalcTest, DerivativeOfAUnitRampIsOneAwayFromTheEnds) {
    FinishScan(40);
    std::vector<float> ramp;
    for (int i = 1; i <= 40; ++i) {
        ramp.push_back(static_cast<float>(i));
    }
    // Point numbers start at 1, so element 0 of the trace stays unused.
    std::copy(ramp.begin(), ramp.end(), p.traces.values[1].begin() + 1);
    Pick(7);  // "d/dx"
    PushEsc();
    CalcCommand(p);
    const std::vector<float> slope = Trace(1, 40);
    // Slope weights over nine points, to be divided by 1188. Weight times offset from the middle
    // sums to 594 on each side, -344 + 426 + 386 + 126, so a ramp rising by 1 gives 1188 / 1188 =
    // 1.
    const int window[] = {86, -142, -193, -126, 0, 126, 193, 142, -86};
    // Indices 4 to 35 have four neighbours on both sides, so the window stays inside the 40
    // values.
    for (size_t i = 4; i < 36; ++i) {
        float s = 0.0f;
        for (size_t j = 0; j < 9; ++j) {
            // The sum is formed in float and in this order because the next check asks for exact
            // equality; another order could round differently.
            s += static_cast<float>(window[j]) / 1188.0f * ramp[i + j - 4];
        }
        EXPECT_EQ(slope[i], s) << "point " << i + 1;
        // One to rounding: a few units in the last place of the largest term.
        EXPECT_NEAR(slope[i], 1.0f, 2e-6f) << "point " << i + 1;
    }
    // The first value repeated four times before the ramp: (-375 + 969) / 1188.
    EXPECT_NEAR(slope.front(), 0.5f, 1e-6f);
    // The mirror image of the first point: 40 repeated four times after the ramp again leaves 594
    // / 1188.
    EXPECT_NEAR(slope.back(), 0.5f, 2e-6f);
}

TEST_F(CalcTest, AutoScaleSetsTheTargetAxisRangeFromItsData) {
    FinishScan(3);
    Fill(1, {10.0f, 20.0f, 15.0f});
    SetRange(1, 0.0f, 1.0f);
    Pick(8);
    PushEsc();
    CalcCommand(p);
    // Data from 10 to 20 gets a margin of 1 at each end, so the axis runs from 9 to 21. Axis 1 is
    // element 0 here.
    EXPECT_FLOAT_EQ(p.scan.axisMin[0], 9.0f);
    EXPECT_FLOAT_EQ(p.scan.axisMin[0] + p.scan.axisSpan[0], 21.0f);
}

TEST_F(CalcTest, EscInTheAxisChoiceEndsTheCommand) {
    // Both axes need a channel, or there would be no axis choice for Esc to leave.
    p.scan.axisChannel[1] = kChannelB;
    PushEsc();
    CalcCommand(p);
    EXPECT_EQ(Drawn("Select Operation:"), 0);
    EXPECT_TRUE(host.keys.empty());
}

}  // namespace
