/*
 * Checks how a point's value is formed from its channel, how many points count as complete, and
 * how the stored traces and the visible x range follow from that. ChannelValue computes one value;
 * StorePointValues and RecomputeTrace put such values into p.traces, where FindVisibleRange reads
 * the x axis. The tests set scan fields directly instead of running a scan. Axes and points are
 * numbered from 1, but the per-axis arrays in p.scan start at 0 while the traces are indexed by
 * the axis number itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "display/channels.h"
#include "tests/support/fake_host.h"

namespace {

// Shared by the suites below through aliases, which give each group of tests its own name. The
// order of the members matters: gfx is built on host, and p on both.
struct ChannelFixture : ::testing::Test {
    FakeHost host;
    Gfx gfx{DisplayKind::Colour720x348, host};
    Program p{gfx, host};

    // The axis is numbered 1 to 3, with 3 along x, and its channel is held one place lower.
    void Show(int axis, int channel) {
        p.scan.axisChannel[axis - 1] = static_cast<int16_t>(channel);
    }
    // A running scan whose points 1 .. complete are in.
    void RunningAt(int complete, int points) {
        // The current point is the one being collected, so it is one past the last complete point.
        p.scan.scanRunning = true;
        p.scan.pointsPerScan = static_cast<int16_t>(points);
        p.scan.currentPoint = static_cast<int16_t>(complete + 1);
    }
};

using ChannelValueTest = ChannelFixture;

TEST_F(ChannelValueTest, CountChannels) {
    struct Case {
        int channel;
        int32_t a, b;
        float expected;
    };
    const Case cases[] = {
        {kChannelA, 120, 7, 120.0f},
        {kChannelB, 120, 7, 7.0f},
        {kChannelAOverB, 120, 8, 15.0f},
        {kChannelAOverB, 120, 0, 120.0f},  // no division by a zero B total
        {kChannelAOverB, -9, 0, -9.0f},
        {kChannelAMinusB, 50, 80, -30.0f},
        // Formed as an integer: 2^24 + 1 - 1 is exactly 2^24, which real subtraction of the
        // rounded totals (2^24 - 1) would miss.
        {kChannelAMinusB, 16777217, 1, 16777216.0f},
        // 32-bit arithmetic wraps as the totals would.
        {kChannelAMinusB, 2147483647, -1, -2147483648.0f},
    };
    for (const Case& c : cases) {
        Show(1, c.channel);
        p.data.countsA[6] = c.a;
        p.data.countsB[6] = c.b;
        EXPECT_EQ(ChannelValue(p, 1, 6), c.expected) << "channel " << c.channel << " A " << c.a;
    }
}

TEST_F(ChannelValueTest, IndexNullAndUnknownChannelsGiveThePointNumber) {
    // A count is planted at the same point, so a channel that wrongly fell through to the A total
    // would give 555 instead of 17.
    p.data.countsA[17] = 555;
    struct Case {
        int axis, channel;
    };
    // Valid channels are 0 to 13; 14, -1 and 200 lie outside and must not be used as an index.
    const Case cases[] = {
        {3, kChannelNull}, {3, kChannelIndex}, {1, kChannelIndex}, {1, 14}, {2, -1}, {3, 200}};
    for (const Case& c : cases) {
        Show(c.axis, c.channel);
        EXPECT_EQ(ChannelValue(p, c.axis, 17), 17.0f) << "axis " << c.axis << " ch " << c.channel;
    }
}

TEST_F(ChannelValueTest, ScannedChannelsStepFromTheirOwnStart) {
    ScanState& s = p.scan;
    s.scanDiscLevel = {-0.5f, 1.0f, 2.0f};
    s.scanDiscStep = {0.01f, 0.5f, -0.25f};
    s.scanGateDelay = {100.0f, 200.0f};
    s.scanGateStep = {10.0f, -20.0f};
    s.scanPortLevel = {3.0f, 4.0f};
    s.scanPortStep = {0.125f, 1.0f};
    struct Case {
        int channel, point;
        float expected;
    };
    // The value is the start plus (point - 1) steps, so point 1 gives the start itself. Gate A at
    // point 4 is 100 + 3 * 10 = 130, and gate B, with a negative step, is 200 - 20 = 180 at point
    // 2.
    const Case cases[] = {
        {kChannelDiscA, 1, -0.5f}, {kChannelDiscA, 2, -0.49f}, {kChannelDiscB, 3, 2.0f},
        {kChannelDiscT, 5, 1.0f},  {kChannelGateA, 4, 130.0f}, {kChannelGateB, 2, 180.0f},
        {kChannelPort1, 9, 4.0f},  {kChannelPort2, 1, 4.0f},
    };
    for (const Case& c : cases) {
        Show(3, c.channel);
        EXPECT_FLOAT_EQ(ChannelValue(p, 3, c.point), c.expected)
            << kChannelNames[c.channel] << " at " << c.point;
    }
}

TEST_F(ChannelValueTest, CalibrationLineIsExtendedBeyondItsPoints) {
    Show(3, kChannelCal);
    // The slope is (7 - 5) / (20 - 10) = 0.2 a point. Point 1 therefore gives 5 - 9 * 0.2 = 3.2
    // and point 30 gives 5 + 20 * 0.2 = 9.
    p.scan.calPoint = {10, 20};
    p.scan.calValue = {5.0f, 7.0f};
    EXPECT_FLOAT_EQ(ChannelValue(p, 3, 1), 3.2f);
    EXPECT_FLOAT_EQ(ChannelValue(p, 3, 15), 6.0f);
    EXPECT_FLOAT_EQ(ChannelValue(p, 3, 30), 9.0f);
}

TEST_F(ChannelValueTest, CalibrationOnOnePointIsFinite) {
    Show(3, kChannelCal);
    // With both calibration points at 12 the slope would divide by zero; the first value then
    // stands for each point.
    p.scan.calPoint = {12, 12};
    p.scan.calValue = {4.5f, 9.0f};
    for (int point : {1, 12, 40}) {
        const float v = ChannelValue(p, 3, point);
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_EQ(v, 4.5f);
    }
}

// The list code takes a base address and a stride, so the names must sit in equal slots as well as
// read correctly.
TEST(ChannelNames, FourteenNamesInListSlots) {
    const char* expected[kChannelCount] = {"Null",   "Index",  "A",      "B",      "A-B",
                                           "A/B",    "Disc A", "Disc B", "Disc T", "Gate A",
                                           "Gate B", "Port 1", "Port 2", "Cal"};
    for (int i = 0; i < kChannelCount; ++i) {
        EXPECT_STREQ(kChannelNames[i], expected[i]);
        // Slots lie kChannelNameStride apart in one block, as the list walks them.
        EXPECT_STREQ(&kChannelNames[0][0] + i * kChannelNameStride, expected[i]);
    }
}

using CompletePointsTest = ChannelFixture;

TEST_F(CompletePointsTest, DuringAndAfterAScan) {
    struct Case {
        bool running;
        int currentPoint, points, expected;
    };
    // While a scan runs the current point is never counted. Once it has stopped, the current point
    // counts only if it equals the number of points: 100 of 100 gives 100, but 40 of 100 gives 39.
    const Case cases[] = {
        {false, 1, 100, 0},      // before any scan
        {true, 1, 100, 0},       // first point not in yet
        {true, 51, 100, 50},     // points before the one being collected
        {true, 100, 100, 99},    // the last point still being collected
        {false, 100, 100, 100},  // finished: the last point was acquired too
        {false, 40, 100, 39},    // stopped part-way (a loaded file)
        {false, 1, 0, 0},
    };
    for (const Case& c : cases) {
        p.scan.scanRunning = c.running;
        p.scan.currentPoint = static_cast<int16_t>(c.currentPoint);
        p.scan.pointsPerScan = static_cast<int16_t>(c.points);
        EXPECT_EQ(CompletePoints(p.scan), c.expected)
            << c.running << " " << c.currentPoint << "/" << c.points;
        // Counting must leave the scan position untouched.
        EXPECT_EQ(p.scan.currentPoint, c.currentPoint);
    }
}

using TraceStoreTest = ChannelFixture;

TEST_F(TraceStoreTest, RecomputeTraceCoversExactlyTheCompletePoints) {
    for (int i = 1; i <= 6; ++i) {
        p.data.countsB[i] = 10 * i;
    }
    // -1 cannot come from these counts, so it marks the points that RecomputeTrace did not write.
    p.traces.values[2].fill(-1.0f);
    RunningAt(4, 6);
    // Axis 2 is not given a channel here; the expected values rely on it showing B from the start.
    RecomputeTrace(p, 2);
    EXPECT_EQ(p.traces.values[2][1], 10.0f);
    EXPECT_EQ(p.traces.values[2][4], 40.0f);
    EXPECT_EQ(p.traces.values[2][5], -1.0f);

    p.scan.scanRunning = false;
    p.scan.currentPoint = 6;  // the scan has finished
    RecomputeTrace(p, 2);
    EXPECT_EQ(p.traces.values[2][6], 60.0f);
}

TEST_F(TraceStoreTest, StorePointValuesSkipsVerticalAxesWithoutChannel) {
    Show(1, kChannelA);
    Show(2, kChannelNull);
    Show(3, kChannelDiscT);
    p.scan.scanDiscLevel[kDiscT] = 2.0f;
    p.scan.scanDiscStep[kDiscT] = 0.5f;
    p.data.countsA[3] = 77;
    // Must survive the call: an axis without a channel is skipped, not filled with the point
    // number 3 that ChannelValue gives for Null.
    p.traces.values[2][3] = -8.0f;
    StorePointValues(p, 3);
    // The x axis is stored too: 2 + 2 * 0.5 = 3 at point 3.
    EXPECT_EQ(p.traces.values[3][3], 3.0f);
    EXPECT_EQ(p.traces.values[1][3], 77.0f);
    EXPECT_EQ(p.traces.values[2][3], -8.0f);
}

TEST_F(TraceStoreTest, CopyScanParametersTakesLevelsDelaysAndSteps) {
    InstrumentSettings& in = p.settings;
    in.discLevel = {0.1f, 0.2f, 0.3f};
    in.discStep = {0.01f, 0.02f, 0.03f};
    in.gateDelay = {11.0f, 12.0f};
    // Set to values found nowhere else, so a width copied by mistake would show in the spare pair
    // checked at the end.
    in.gateWidth = {91.0f, 92.0f};
    in.gateDelayStep = {1.5f, 2.5f};
    in.portLevel = {-1.0f, -2.0f};
    in.portStep = {0.25f, 0.75f};
    CopyScanParameters(p);
    const ScanState& s = p.scan;
    EXPECT_EQ(s.scanDiscLevel, in.discLevel);
    EXPECT_EQ(s.scanDiscStep, in.discStep);
    EXPECT_EQ(s.scanGateDelay, in.gateDelay);
    EXPECT_EQ(s.scanGateStep, in.gateDelayStep);
    EXPECT_EQ(s.scanPortLevel, in.portLevel);
    EXPECT_EQ(s.scanPortStep, in.portStep);
    EXPECT_EQ(s.scanGateSpare, (std::array<float, 2>{0.0f, 0.0f}));  // widths are not scanned
}

TEST_F(TraceStoreTest, ClearAcquiredDataZeroesCountsAndTraces) {
    p.data.countsA[1] = 5;
    p.data.countsB[kMaxPoints] = -3;
    for (int axis = 1; axis <= 3; ++axis) {
        // Points 600, 1200 and 1800, a different one in each trace.
        p.traces.values[axis][axis * 600] = 2.5f;
    }
    ClearAcquiredData(p);
    for (int i = 1; i <= kMaxPoints; ++i) {
        // ASSERT stops at the first value left over instead of reporting one failure for each
        // point.
        ASSERT_EQ(p.data.countsA[i], 0);
        ASSERT_EQ(p.data.countsB[i], 0);
        for (int axis = 1; axis <= 3; ++axis) {
            ASSERT_EQ(p.traces.values[axis][i], 0.0f);
        }
    }
}

using VisibleRangeTest = ChannelFixture;

TEST_F(VisibleRangeTest, PointInXRangeIncludesBothEnds) {
    // The range runs from 2 to 2 + 3 = 5, and both ends belong to it.
    p.scan.axisMin[2] = 2.0f;
    p.scan.axisSpan[2] = 3.0f;
    const float xs[] = {1.99f, 2.0f, 3.5f, 5.0f, 5.01f};
    const bool inside[] = {false, true, true, true, false};
    for (int k = 0; k < 5; ++k) {
        p.traces.values[3][1] = xs[k];
        EXPECT_EQ(PointInXRange(p, 1), inside[k]) << xs[k];
    }
}

TEST_F(VisibleRangeTest, SpanFromFirstToLastVisiblePoint) {
    // x values 1..9 with point 5 thrown outside: it stays inside the span.
    for (int i = 1; i <= 9; ++i) {
        p.traces.values[3][i] = static_cast<float>(i);
    }
    // The range is 3 to 7, so this point lies outside it, but only the first and last visible
    // points bound the result. Code that walks the span must still test each point by itself.
    p.traces.values[3][5] = 100.0f;
    p.scan.axisMin[2] = 3.0f;
    p.scan.axisSpan[2] = 4.0f;
    RunningAt(9, 20);
    FindVisibleRange(p);
    EXPECT_EQ(p.scan.firstVisible, 3);
    EXPECT_EQ(p.scan.lastVisible, 7);

    RunningAt(6, 20);  // points 7.. are not complete yet
    FindVisibleRange(p);
    EXPECT_EQ(p.scan.lastVisible, 6);
}

TEST_F(VisibleRangeTest, NoPointVisible) {
    for (int i = 1; i <= 9; ++i) {
        p.traces.values[3][i] = static_cast<float>(i);
    }
    p.scan.axisMin[2] = 50.0f;
    RunningAt(9, 20);
    FindVisibleRange(p);
    // With nothing visible the first is one past the last, so a loop from first to last runs zero
    // times. With 9 complete points that is 10 and 9; with none it is 1 and 0.
    EXPECT_EQ(p.scan.firstVisible, p.scan.currentPoint);
    EXPECT_EQ(p.scan.lastVisible, p.scan.currentPoint - 1);

    RunningAt(0, 20);
    FindVisibleRange(p);
    EXPECT_EQ(p.scan.firstVisible, 1);
    EXPECT_EQ(p.scan.lastVisible, 0);
}

TEST_F(VisibleRangeTest, FinishedScanIncludesItsLastPoint) {
    for (int i = 1; i <= 10; ++i) {
        p.traces.values[3][i] = static_cast<float>(i);
    }
    // Only x = 10 lies in 9.5 to 19.5, so the range would be empty if the finished scan's last
    // point were left out.
    p.scan.axisMin[2] = 9.5f;
    p.scan.axisSpan[2] = 10.0f;
    p.scan.pointsPerScan = 10;
    p.scan.currentPoint = 10;
    FindVisibleRange(p);
    EXPECT_EQ(p.scan.firstVisible, 10);
    EXPECT_EQ(p.scan.lastVisible, 10);
}

}  // namespace
