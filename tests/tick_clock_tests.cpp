/*
 * Checks the virtual clock's arithmetic: how microseconds turn into ticks, how far the next tick
 * is, and where a wait for it ends. Time passes only through the calls made here, so the results
 * are exact.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/tick_clock.h"

namespace {

struct NextTickCase {
    int64_t from;
    int64_t expected;
};

class TickClockNextTick : public testing::TestWithParam<NextTickCase> {};

TEST_P(TickClockNextTick, VirtualWaitLandsOnTheNextBoundary) {
    VirtualTickClock clock;
    clock.SleepFor(GetParam().from);
    uint32_t before = clock.Ticks();
    clock.WaitForNextTick();
    EXPECT_EQ(clock.Microseconds(), GetParam().expected);
    EXPECT_EQ(clock.Ticks(), before + 1);
    EXPECT_EQ(clock.MicrosecondsToNextTick(), kMicrosecondsPerTick);
}

// A start on a boundary waits a whole tick, 54925 to 109850. The last case lies beyond both 65536
// ticks and the range of a signed 32-bit microsecond count.
INSTANTIATE_TEST_SUITE_P(TickClock, TickClockNextTick,
                         testing::Values(NextTickCase{0, 54925}, NextTickCase{1, 54925},
                                         NextTickCase{54924, 54925}, NextTickCase{54925, 109850},
                                         NextTickCase{100000, 109850},
                                         NextTickCase{54925LL * 70000 + 7, 54925LL * 70001}),
                         [](const testing::TestParamInfo<NextTickCase>& info) {
                             return "From" + std::to_string(info.param.from);
                         });

TEST(TickClock, VirtualTimeMovesOnlyWhenTold) {
    VirtualTickClock clock;
    EXPECT_EQ(clock.Microseconds(), 0);
    clock.SleepFor(54924);
    EXPECT_EQ(clock.Ticks(), 0u);
    EXPECT_EQ(clock.MicrosecondsToNextTick(), 1);
    clock.SleepFor(1);
    EXPECT_EQ(clock.Ticks(), 1u);
    // A negative sleep must not turn time back.
    clock.SleepFor(-5000);
    EXPECT_EQ(clock.Microseconds(), 54925);
    clock.SleepFor(18 * kMicrosecondsPerTick);
    EXPECT_EQ(clock.Ticks(), 19u);
}

}  // namespace
