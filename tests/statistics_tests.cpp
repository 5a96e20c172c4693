// Region statistics: the sums and areas over a stretch of a trace, and the statistics command
// with its region picks, drawing and results box.

#include "fitting/region_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display/plot.h"
#include "trace_program.h"

namespace {

TraceValues Trace(const std::vector<float>& x, const std::vector<float>& y) {
    TraceValues t;
    for (size_t i = 0; i < x.size(); ++i) {
        t.values[3][i + 1] = x[i];
        t.values[1][i + 1] = y[i];
    }
    return t;
}

TEST(RegionStatistics, SumsAndAreasOfSmallStretches) {
    struct Case {
        const char* name;
        std::vector<float> x;
        std::vector<float> y;
        RegionStatistics expected;
    };
    const Case cases[] = {
        {"2 and 4", {0, 1}, {2, 4}, {3, 1, 3, 3, 0, false}},
        {"1, 4, 1", {0, 1, 2}, {1, 4, 1}, {2, 2, 4, 2, 2, false}},
        {"ends on one x", {5, 6, 5}, {1, 4, 1}, {2, 2, 0, 0, 0, false}},
        {"a negative value", {0, 2, 4}, {-3, 1, 5}, {1, 32.0f / 3, 4, 4, 0, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int hi = static_cast<int>(c.x.size());
        const RegionStatistics r = ComputeRegionStatistics(Trace(c.x, c.y), 1, 1, hi);
        EXPECT_FLOAT_EQ(r.mean, c.expected.mean);
        EXPECT_FLOAT_EQ(r.variance, c.expected.variance);
        EXPECT_FLOAT_EQ(r.totalArea, c.expected.totalArea);
        EXPECT_FLOAT_EQ(r.baselineArea, c.expected.baselineArea);
        EXPECT_FLOAT_EQ(r.netArea, c.expected.netArea);
        EXPECT_EQ(r.negative, c.expected.negative);
    }
}

TEST(RegionStatistics, VarianceOfLargeCountsIsThatOfTheirDeviations) {
    // The mean of the squares less the square of the mean gives -29.6 for the constant and is
    // 3 % off for counts near 20000.
    std::vector<float> x, constant, counts;
    for (int i = 0; i < 2000; ++i) {
        x.push_back(static_cast<float>(i));
        constant.push_back(1000.0f);
        counts.push_back(20000.0f + static_cast<float>((i * 7919) % 301 - 150));
    }
    EXPECT_EQ(ComputeRegionStatistics(Trace(x, constant), 1, 1, 2000).variance, 0.0f);
    double mean = 0;
    for (float c : counts) {
        mean += c;
    }
    mean /= 2000;
    double squares = 0;
    for (float c : counts) {
        squares += (c - mean) * (c - mean);
    }
    const double variance = squares / 2000;
    EXPECT_NEAR(ComputeRegionStatistics(Trace(x, counts), 1, 1, 2000).variance, variance,
                1e-4 * variance);
}

TEST(RegionStatistics, TakesOnlyTheRegionOfTheChosenAxis) {
    TraceValues t = Trace({0, 1, 2, 3, 4}, {100, 2, 4, 100, 100});
    t.values[2][2] = 10;
    t.values[2][3] = 20;
    const RegionStatistics left = ComputeRegionStatistics(t, 1, 2, 3);
    EXPECT_FLOAT_EQ(left.mean, 3.0f);
    EXPECT_FLOAT_EQ(ComputeRegionStatistics(t, 2, 2, 3).mean, 15.0f);
}

constexpr char kAxisPrompt[] = " F1: Left Axis       F2: Right Axis";
constexpr char kInvalid[] = " Invalid Boundaries!  Select Region";
const char* const kLabels[] = {
    "Mean = ", "Var = ", "Total Area = ", "Baseline Area = ", "Net Area = "};

// Five points 1, 4, 1, 3, 3 on the left axis against x = 0 .. 4; the right axis shows nothing.
// The cursor starts on the middle visible point (3); the second pick starts halfway from the
// first to the last visible point.
class StatisticsCommandTest : public testing::Test, protected TraceProgram {
  protected:
    StatisticsCommandTest() {
        FinishScan(5);
        p.scan.axisChannel = {kChannelA, kChannelNull, kChannelIndex};
        Fill(1, {1, 4, 1, 3, 3});
        Fill(3, {0, 1, 2, 3, 4});
        SetRange(1, 0, 8);
        SetRange(3, 0, 4);
        RedrawTraces(p);
    }

    void PushKeys(const std::vector<uint8_t>& scans) {
        for (uint8_t scan : scans) {
            PushScan(scan);
        }
    }
    // The texts drawn after each results label, in the box's order.
    std::vector<std::string> Results() const {
        std::vector<std::string> values;
        for (const char* label : kLabels) {
            const auto at =
                std::ranges::find(host.strings, std::string(label), &FakeHost::DrawnString::text);
            values.push_back(
                at == host.strings.end() || at + 1 == host.strings.end() ? "" : (at + 1)->text);
        }
        return values;
    }
    int ResultsX() const {
        const auto at =
            std::ranges::find(host.strings, std::string(kLabels[0]), &FakeHost::DrawnString::text);
        return at == host.strings.end() ? -1 : at->x;
    }
    uint8_t PixelAt(float x, float y) const {
        const GfxPoint at = PlotPosition(p, x, y, 1);
        return gfx.pages[0].At(at.x, at.y);
    }
    uint8_t ColourOf(Pen pen) const { return static_cast<uint8_t>(p.colours.Of(pen)); }
    bool PlotHas(uint8_t colour) const {
        const std::vector<uint8_t> pixels = PlotPixels();
        return std::ranges::find(pixels, colour) != pixels.end();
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
};

TEST_F(StatisticsCommandTest, PicksInEitherOrderGiveTheStatisticsOfTheRegion) {
    struct Case {
        const char* name;
        std::vector<uint8_t> picks;
    };
    const Case cases[] = {
        {"first pick left", {kScanHome, kScanEnter, kScanEnter}},   // 1, then 3
        {"first pick right", {kScanEnter, kScanHome, kScanEnter}},  // 3, then 1
        {"function keys do not pick",
         {kScanHome, kScanF1, kScanEnter, FunctionKeyScan(3), kScanEnter}},
    };
    const std::vector<uint8_t> plot = PlotPixels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.strings.clear();
        PushKeys(c.picks);
        PushEnter();  // after the results
        StatisticsCommand(p);
        EXPECT_EQ(Results(),
                  (std::vector<std::string>{"  2.0000E+00", "  2.0000E+00", "  4.0000E+00",
                                            "  2.0000E+00", "  2.0000E+00"}));
        EXPECT_EQ(Drawn(kAxisPrompt), 0);  // only the left axis shows a channel
        EXPECT_EQ(Drawn(" Select Region"), 1);
        // The picks show no read-out, as cursor mode does.
        EXPECT_TRUE(std::ranges::none_of(
            host.strings, [](const auto& s) { return s.text.rfind("X =", 0) == 0; }));
        EXPECT_EQ(Drawn(" Press Any Key to Continue"), 1);
        EXPECT_TRUE(host.keys.empty());
        EXPECT_EQ(PlotPixels(), plot);  // the traces alone again
    }
}

TEST_F(StatisticsCommandTest, TheAxisIsAskedForOnlyWhenBothShowAChannel) {
    p.scan.axisChannel[1] = kChannelB;
    Fill(2, {10, 20, 30, 40, 50});
    PushFunctionKey(2);
    PushKeys({kScanHome, kScanEnter, kScanPgUp, kScanEnter, kScanEnter});
    StatisticsCommand(p);
    EXPECT_EQ(Drawn(kAxisPrompt), 1);
    EXPECT_EQ(Results()[0], "  3.0000E+01");
}

// The command is stopped where it waits for the key after the results, and the screen looked at.
TEST_F(StatisticsCommandTest, WhileTheResultsShowTheBaselineAndTheErrorBandAreDrawn) {
    PushKeys({kScanHome, kScanEnter, kScanPgUp, kScanEnter});
    EXPECT_THROW(StatisticsCommand(p), KeysExhausted);
    // The baseline from (0, 1) to (4, 3) passes (2, 2), one pixel either way; the band's lines
    // run through 4 + 2 and 4 - 2 at x = 1 and 1 +- 1 at x = 2.
    const GfxPoint middle = PlotPosition(p, 2, 2, 1);
    bool baseline = false;
    for (int dy = -1; dy <= 1; ++dy) {
        baseline = baseline || gfx.pages[0].At(middle.x, middle.y + dy) == ColourOf(Pen::Highlight);
    }
    EXPECT_TRUE(baseline);
    for (auto [x, y] : {std::pair{1.0f, 6.0f}, {1.0f, 2.0f}, {2.0f, 2.0f}, {2.0f, 0.0f}}) {
        EXPECT_EQ(PixelAt(x, y), ColourOf(Pen::SecondHighlight)) << x << ", " << y;
    }
    // The middle of the visible points (3) is not left of the region: the box stands right.
    EXPECT_EQ(ResultsX(), 430 + 12);
}

TEST_F(StatisticsCommandTest, ANegativeValueLeavesTheErrorBandOutAndARegionRightOfTheMiddle) {
    Fill(1, {1, 4, 1, -3, 3});
    PushKeys({kScanPgUp, kScanEnter, kScanLeft, kScanEnter});  // 5, then 4
    EXPECT_THROW(StatisticsCommand(p), KeysExhausted);
    EXPECT_FALSE(PlotHas(ColourOf(Pen::SecondHighlight)));
    EXPECT_EQ(Results()[0], "  0.0000E+00");
    EXPECT_EQ(ResultsX(), 53 + 12);  // the box stands on the left
}

TEST_F(StatisticsCommandTest, EscOrARefusedRegionLeavesThePlotAsItWas) {
    struct Case {
        const char* name;
        int points;  // complete points
        std::vector<uint8_t> picks;
        bool refused;
    };
    const Case cases[] = {
        {"Esc in the first pick", 5, {kScanHome, kScanEsc}, false},
        {"Esc in the second pick", 5, {kScanHome, kScanEnter, kScanPgUp, kScanEsc}, false},
        {"both picks on one point", 5, {kScanEnter, kScanLeft, kScanEnter}, true},  // 3 and 3
        // Before the first scan no point is visible: the cursor stands on 0 or 1.
        {"no point holds data", 0, {kScanHome, kScanEnter, kScanEnter}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.points == 0) {
            p.scan.currentPoint = 1;
            p.scan.pointsPerScan = 5;
            p.scan.scanRunning = true;
            RedrawTraces(p);
        }
        const std::vector<uint8_t> plot = PlotPixels();
        host.strings.clear();
        PushKeys(c.picks);
        if (c.refused) {
            PushEnter();  // the message
        }
        StatisticsCommand(p);
        EXPECT_TRUE(p.cancel);
        EXPECT_EQ(Drawn(kInvalid), c.refused ? 1 : 0);
        EXPECT_EQ(Drawn(kLabels[0]), 0);
        EXPECT_EQ(PlotPixels(), plot);
        EXPECT_TRUE(host.keys.empty());
    }
}

}  // namespace
