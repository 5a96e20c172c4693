/*
 * Tests the range AutoScale picks for an axis from the complete points of a scan. Each test sets
 * scan state and trace values by hand, calls AutoScale and compares the stored minimum and span.
 * Traces are indexed by axis number and point number, both from 1, whereas axisMin and axisSpan
 * start at 0; Lower and Upper hide that difference.
 */
#include <gtest/gtest.h>

#include "display/autoscale.h"
#include "display/channels.h"
#include "tests/support/fake_host.h"

namespace {

struct AutoScaleTest : ::testing::Test {
    // The order matters: members are built in the order declared, and gfx and p both take the
    // host.
    FakeHost host;
    Gfx gfx{DisplayKind::Colour720x348, host};
    Program p{gfx, host};

    AutoScaleTest() { p.scan.axisChannel = {kChannelA, kChannelB, kChannelA}; }

    // A running scan with `values` as the complete points of `axis`, x values 1, 2, 3 ... inside
    // an x range of 0 to 1000.
    void Complete(int axis, std::initializer_list<float> values) {
        int i = 0;
        for (float v : values) {
            ++i;
            p.traces.values[axis][i] = v;
            // For axis 3 the given values are the x values themselves and must not be overwritten.
            if (axis != 3) {
                p.traces.values[3][i] = static_cast<float>(i);
            }
        }
        p.scan.scanRunning = true;
        p.scan.pointsPerScan = 100;
        // During a scan the current point is still being counted, so it lies one past the last
        // complete value.
        p.scan.currentPoint = static_cast<int16_t>(i + 1);
        p.scan.axisMin[2] = 0.0f;
        p.scan.axisSpan[2] = 1000.0f;
    }
    float Lower(int axis) const { return p.scan.axisMin[axis - 1]; }
    float Upper(int axis) const { return p.scan.axisMin[axis - 1] + p.scan.axisSpan[axis - 1]; }
};

TEST_F(AutoScaleTest, VerticalAxisGetsATenthMarginEachSide) {
    // The values span 10 to 20, so each side gets a margin of 1.
    Complete(1, {12, 10, 20, 15});
    AutoScale(p, 1);
    EXPECT_FLOAT_EQ(Lower(1), 9.0f);
    EXPECT_FLOAT_EQ(Upper(1), 21.0f);
}

TEST_F(AutoScaleTest, XAxisHasNoMargin) {
    p.scan.axisChannel[2] = kChannelDiscA;
    p.scan.scanDiscLevel[kDiscA] = -0.5f;
    p.scan.scanDiscStep[kDiscA] = 0.01f;
    p.scan.scanRunning = true;
    p.scan.pointsPerScan = 200;
    // Point 101 is the last complete one, at -0.5 + 100 x 0.01 = 0.5, which makes the span 1.
    p.scan.currentPoint = 102;
    RecomputeTrace(p.scan, p.data, p.traces, 3);
    AutoScale(p, 3);
    EXPECT_EQ(p.scan.axisMin[2], -0.5f);
    EXPECT_EQ(p.scan.axisSpan[2], 1.0f);
}

TEST_F(AutoScaleTest, ConstantValuesStillGetAWidth) {
    struct Case {
        float v, lower, upper;
    };
    // The range reaches half the absolute value to each side, or 1 when the value is 0, with no
    // further margin on the vertical axis.
    const Case cases[] = {{5, 2.5f, 7.5f}, {0, -1, 1}, {-4, -6, -2}};
    for (const Case& c : cases) {
        for (int axis : {1, 3}) {
            // Scaling axis 3 changes the x range that decides which points axis 1 counts; this
            // call puts it back to 0 to 1000.
            Complete(axis, {c.v, c.v, c.v});
            AutoScale(p, axis);
            EXPECT_EQ(Lower(axis), c.lower) << c.v << " axis " << axis;
            EXPECT_EQ(Upper(axis), c.upper) << c.v << " axis " << axis;
        }
    }
}

TEST_F(AutoScaleTest, IndexSpansThePointNumbers) {
    struct Case {
        bool running;
        int currentPoint, points;
        float upper;
    };
    // In the first case the range ends at the current point, 51, not at the last complete one, 50.
    const Case cases[] = {
        {true, 51, 100, 51},     // during a scan
        {false, 1, 100, 100},    // before any scan: the whole scan
        {true, 2, 100, 100},     // one point in: still the whole scan
        {false, 100, 100, 100},  // a finished scan
    };
    for (const Case& c : cases) {
        p.scan.axisChannel[0] = kChannelIndex;
        p.scan.scanRunning = c.running;
        p.scan.currentPoint = static_cast<int16_t>(c.currentPoint);
        p.scan.pointsPerScan = static_cast<int16_t>(c.points);
        p.traces.values[1].fill(-7.0f);  // the data are not looked at
        AutoScale(p, 1);
        EXPECT_EQ(Lower(1), 1.0f) << c.currentPoint;
        EXPECT_EQ(Upper(1), c.upper) << c.currentPoint;
    }
}

TEST_F(AutoScaleTest, NoCompletePointGivesTheDefaultRange) {
    p.scan.pointsPerScan = 100;
    // These values belong to no complete point, so none of them may show in the range.
    p.traces.values[1].fill(55.0f);
    AutoScale(p, 1);
    EXPECT_EQ(Lower(1), 0.0f);
    EXPECT_EQ(Upper(1), 10.0f);
}

TEST_F(AutoScaleTest, VerticalAxesIgnorePointsOutsideTheXRange) {
    // Points 2 and 4 hold the extremes. Once their x values are moved outside the range, 10 and 20
    // remain, which gives 9 to 21 with the margins.
    Complete(2, {10, 1000, 20, -500});
    p.traces.values[3][2] = 5000.0f;  // right of the x range
    p.traces.values[3][4] = -1.0f;    // left of it
    AutoScale(p, 2);
    EXPECT_FLOAT_EQ(Lower(2), 9.0f);
    EXPECT_FLOAT_EQ(Upper(2), 21.0f);

    // The x axis itself counts every point.
    AutoScale(p, 3);
    EXPECT_EQ(Lower(3), -1.0f);
    EXPECT_EQ(Upper(3), 5000.0f);

    // With none inside, the defaults.
    p.scan.axisMin[2] = 10000.0f;
    // The x range now starts at 10000, beyond the largest x value of 5000.
    AutoScale(p, 2);
    EXPECT_EQ(Lower(2), 0.0f);
    EXPECT_EQ(Upper(2), 10.0f);
}

TEST_F(AutoScaleTest, FinishedScanIncludesItsLastPoint) {
    Complete(1, {10, 12, 14, 20});
    // A finished scan leaves the current point on the last point, not one past it. Without the 20
    // the upper end would be 14.4.
    p.scan.scanRunning = false;
    p.scan.pointsPerScan = 4;
    p.scan.currentPoint = 4;
    AutoScale(p, 1);
    EXPECT_FLOAT_EQ(Upper(1), 21.0f);
}

}  // namespace
