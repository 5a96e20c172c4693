// Region statistics: the sums and areas over a stretch of a trace, and the statistics command
// with its region picks, drawing and results box.

#include "fitting/region_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

}  // namespace
