/*
 * Runs scans on a simulated counter against a hand-moved clock, so the end of a point can be
 * checked to the microsecond. Commands go in as text and the replies are taken straight
 * afterwards; a count of -1 means that the point is unfinished or outside the scan. A test
 * therefore moves the clock first and queries second, and the query sees the points that ended in
 * between. The later tests build their own clock and counter, to compare runs by seed or to scan a
 * gate delay, a discriminator level or a port voltage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/counter.h"

namespace {

// Three points of exactly one second each: T counts the 10 MHz clock to 1E7, no dwell.
class SimScanTest : public ::testing::Test {
  protected:
    // Runs before each test of the fixture, so a test's own commands need to name only the
    // settings that differ.
    void SetUp() override { Ask("NP3;CP2,1E7;DT0\r"); }

    std::string Ask(std::string_view bytes) { return AskOf(counter, bytes); }
    // Static, so that a test can also question a counter of its own. The reply is collected with
    // each command, which keeps it from being mixed up with the next one.
    static std::string AskOf(SimulatedCounter& c, std::string_view bytes) {
        c.Feed(bytes);
        return c.TakeOutput();
    }
    long long Count(const char* query, int point) { return CountOf(counter, query, point); }
    // Sends for example "QA   1\r"; the spaces before the number must be accepted. std::stoll
    // stops at the reply's carriage return and throws when no number comes back, so a missing
    // answer fails the test.
    static long long CountOf(SimulatedCounter& c, const char* query, int point) {
        return std::stoll(AskOf(c, std::string(query) + "   " + std::to_string(point) + "\r"));
    }
    // Moves the clock only; the counter's state is looked at by the next query or by an explicit
    // Advance().
    void Wait(double seconds) { clock.AdvanceSeconds(seconds); }

    // Must stay above the counter, which is constructed with it: members are initialized in the
    // order of their declaration.
    ManualSimClock clock;
    SimulatedCounter counter{clock, 11};
};

// The two waits add up to exactly one second, so the count must appear with the last microsecond.
// Points 0 and 4 lie outside the three-point scan, and the last two queries carry numbers far
// beyond a 32-bit integer: they must answer -1 as well.
TEST_F(SimScanTest, PointCountsAppearOnlyWhenThePointIsFinished) {
    EXPECT_EQ(Count("QA", 1), -1);
    Ask("NE0;CS\r");
    Wait(0.999999);
    EXPECT_EQ(Count("QA", 1), -1);
    Wait(0.000001);
    EXPECT_GE(Count("QA", 1), 0);
    EXPECT_GE(Count("QB", 1), 0);
    EXPECT_EQ(Count("QA", 2), -1);
    EXPECT_EQ(Count("QA", 0), -1);
    EXPECT_EQ(Count("QA", 4), -1);
    EXPECT_EQ(Ask("QA\r"), "-1\r");
    EXPECT_EQ(Ask("QA99999999999999\rQB-1E300\r"), "-1\r-1\r");
}

TEST_F(SimScanTest, PresetOfTenMillionOnTheClockTakesOneSecondPerPoint) {
    Ask("CS\r");
    // A due time is a moment on the clock, not a time left: 1E7 counts at 10 MHz end point 1 at 1
    // s, and point 2 is then due at 2 s.
    EXPECT_EQ(counter.NextPointDueMicros(), 1'000'000);
    Wait(1.0);
    counter.Advance();
    EXPECT_EQ(counter.NextPointDueMicros(), 2'000'000);
}

// Each case starts a fresh counter on a clock at zero, so the first due time equals the length of
// a point. At 1 kHz a preset of 500 takes 0.5 s and one of 2000 takes 2 s.
TEST_F(SimScanTest, PointLengthFollowsTheTimingSourceAndTheDwell) {
    struct Case {
        const char* setup;
        // Negative when the point never ends, in which case no due time is expected.
        int64_t pointMicros;
    };
    const Case cases[] = {
        {"DT.5", 1'500'000},            // dwell adds to the counting time
        {"CI2,2;CP2,500", 500'000},     // reference pulses on Input 2 at 1 kHz
        {"CI2,3;CP2,2000", 2'000'000},  // triggers at 1 kHz
        {"CI2,2;DL2,1.5", -1},          // discriminator T above the pulses: never ends
    };
    for (const Case& c : cases) {
        ManualSimClock start;
        SimulatedCounter fresh(start, 3);
        // The case's setup comes after the common one, so its CP2 replaces the preset of 1E7.
        AskOf(fresh, std::string("CP2,1E7;DT0;") + c.setup + ";CS\r");
        if (c.pointMicros < 0) {
            EXPECT_EQ(fresh.NextPointDueMicros(), std::nullopt) << c.setup;
        } else {
            EXPECT_EQ(fresh.NextPointDueMicros(), c.pointMicros) << c.setup;
        }
    }
}

// At 1 kHz the preset of 1000 is reached after 1 s: 0.99 s is too early and 1.01 s is past it. B
// still reads exactly 1000, as the pulses of the last 0.01 s do not belong to point 1.
TEST_F(SimScanTest, PresetBEndsThePointWhenBReachesIt) {
    Ask("CM3;CI1,2;CP1,1000;CS\r");  // B counts the 1 kHz reference
    Wait(0.99);
    EXPECT_EQ(Count("QA", 1), -1);
    Wait(0.02);
    EXPECT_EQ(Count("QB", 1), 1000);
    EXPECT_GE(Count("QA", 1), 0);
}

// Only counting time makes up the point: 0.5 s before the hold and 0.5 s after it, while the ten
// seconds between add nothing. CS after CH goes on with the same point instead of beginning a new
// scan.
TEST_F(SimScanTest, HoldStopsTheClockOfThePointAndStartResumesIt) {
    Ask("CS\r");
    Wait(0.5);
    Ask("CH\r");
    Wait(10);
    EXPECT_EQ(Count("QA", 1), -1);
    Ask("CS\r");
    Wait(0.499999);
    EXPECT_EQ(Count("QA", 1), -1);
    Wait(0.000001);
    EXPECT_GE(Count("QA", 1), 0);
    EXPECT_EQ(Count("QA", 2), -1);
}

// The clear comes in the middle of point 2. Point 1 then needs a full second again, and the half
// second already spent on point 2 is not carried over.
TEST_F(SimScanTest, ClearAndStartBeginsAgainAtPointOne) {
    Ask("CS\r");
    Wait(1.5);
    ASSERT_GE(Count("QA", 1), 0);
    Ask("CR;CS\r");
    EXPECT_EQ(Count("QA", 1), -1);
    Wait(1.0);
    EXPECT_GE(Count("QA", 1), 0);
    EXPECT_EQ(Count("QA", 2), -1);
}

// Two points are finished when CR arrives. It drops both and leaves no scan running, so five more
// seconds bring no counts and no due time.
TEST_F(SimScanTest, ClearStopsAndForgets) {
    Ask("CS\r");
    Wait(2);
    Ask("CR\r");
    Wait(5);
    EXPECT_EQ(Count("QA", 1), -1);
    EXPECT_EQ(Count("QB", 2), -1);
    EXPECT_EQ(counter.NextPointDueMicros(), std::nullopt);
}

TEST_F(SimScanTest, EndActionStopOrStartAgain) {
    Ask("NE0;CS\r");
    Wait(10);
    for (int point = 1; point <= 3; ++point) {
        EXPECT_GE(Count("QA", point), 0) << point;
    }
    EXPECT_EQ(counter.NextPointDueMicros(), std::nullopt);

    // The clock stands at 10 s here, so the third point ends at 13 s. Point 1 of the repeated scan
    // ends at 14 s, which makes point 2 due at 15 s.
    Ask("CR;NE1;CS\r");
    Wait(3.5);  // the last point ended at 3 s, and a new scan began, empty
    EXPECT_EQ(Count("QA", 3), -1);
    EXPECT_EQ(Count("QA", 1), -1);
    Wait(0.5);
    EXPECT_GE(Count("QA", 1), 0);
    EXPECT_EQ(counter.NextPointDueMicros(), 15'000'000);  // the new scan began at 13 s
}

// No CR is needed here: once the last point is finished, CS empties the old counts and starts at
// point 1, whereas after a hold it resumes.
TEST_F(SimScanTest, StartAfterAFinishedScanBeginsANewOne) {
    Ask("CS\r");
    Wait(3);
    ASSERT_GE(Count("QA", 3), 0);
    Ask("CS\r");
    EXPECT_EQ(Count("QA", 3), -1);
    Wait(1);
    EXPECT_GE(Count("QA", 1), 0);
}

// Only a real change of the number empties the scan, and it also stops it, hence the new CS before
// the front-panel change.
TEST_F(SimScanTest, NewNumberOfPointsEmptiesTheScan) {
    Ask("CS\r");
    Wait(1);
    Ask("NP3\r");  // unchanged: nothing happens
    EXPECT_GE(Count("QA", 1), 0);
    Ask("NP5\r");
    EXPECT_EQ(Count("QA", 1), -1);
    EXPECT_EQ(counter.NextPointDueMicros(), std::nullopt);

    Ask("CS\r");
    Wait(1);
    counter.FrontPanelChange("NP4");  // the same at the front panel
    EXPECT_EQ(Count("QA", 1), -1);
    EXPECT_EQ(Ask("NP\r"), "4\r");
}

// A counts the 10 MHz clock itself, so one second gives exactly 1E7 with no random scatter,
// whatever the seed.
TEST_F(SimScanTest, ClockSourceThroughAContinuousGateCountsTheTimeExactly) {
    Ask("CI0,0;GM0,0;CS\r");
    Wait(1);
    EXPECT_EQ(Count("QA", 1), 10'000'000);
}

// T counts 1E9 triggers at 1 kHz, which takes 1E6 s. A would reach 1E13 in that time, so the reply
// stays at the largest 32-bit signed value.
TEST_F(SimScanTest, CountsAreLimitedToTheirField) {
    Ask("CI0,0;GM0,0;CI2,3;CP2,1E9;CS\r");  // 1E6 s of the 10 MHz clock
    Wait(1e6);
    EXPECT_EQ(Ask("QA1\r"), "2147483647\r");
}

// Returns A and B of each point in turn: A1, B1, A2, B2, A3, B3. The clock and counter are local,
// so two runs have only their arguments in common.
std::vector<long long> RunScan(const char* setup, uint64_t seed) {
    ManualSimClock clock;
    SimulatedCounter counter(clock, seed);
    counter.Feed(std::string("NP3;CP2,1E7;DT0;") + setup + ";CS\r");
    clock.AdvanceSeconds(3);
    std::vector<long long> counts;
    for (int point = 1; point <= 3; ++point) {
        for (const char* query : {"QA", "QB"}) {
            counter.Feed(std::string(query) + std::to_string(point) + "\r");
            counts.push_back(std::stoll(counter.TakeOutput()));
        }
    }
    return counts;
}

TEST(SimScanSeedTest, FixedSeedGivesTheSameCountsTwice) {
    EXPECT_EQ(RunScan("CM0", 5), RunScan("CM0", 5));
    EXPECT_NE(RunScan("CM0", 5), RunScan("CM0", 6));
}

// The same seed gives the same underlying counts in all three runs, so they can be compared
// exactly. The mode changes only what A reports; B stays as it was. B must be above zero, or
// difference and sum would equal the plain count and prove nothing.
TEST(SimScanSeedTest, CountModesReportDifferenceAndSum) {
    std::vector<long long> plain = RunScan("CM0;CI1,1", 9);  // B also counts photons
    std::vector<long long> difference = RunScan("CM1;CI1,1", 9);
    std::vector<long long> sum = RunScan("CM2;CI1,1", 9);
    for (size_t i = 0; i < plain.size(); i += 2) {
        ASSERT_GT(plain[i + 1], 0);
        EXPECT_EQ(difference[i], plain[i] - plain[i + 1]);
        EXPECT_EQ(sum[i], plain[i] + plain[i + 1]);
        EXPECT_EQ(difference[i + 1], plain[i + 1]);
        EXPECT_EQ(sum[i + 1], plain[i + 1]);
    }
}

// Counts of counter A at points 1..points after a scan with `setup`, ten seconds per point.
std::vector<double> ScanA(const std::string& setup, int points) {
    ManualSimClock clock;
    SimulatedCounter counter(clock, 21);
    // A preset of 1E8 at 10 MHz makes ten seconds per point, so the clock stops just as the last
    // point ends. The setup follows the common commands and can override them.
    counter.Feed("CP2,1E8;DT0;NP" + std::to_string(points) + ";" + setup + ";CS\r");
    clock.AdvanceSeconds(10.0 * points);
    std::vector<double> counts;
    for (int point = 1; point <= points; ++point) {
        counter.Feed("QA" + std::to_string(point) + "\r");
        counts.push_back(std::stod(counter.TakeOutput()));
    }
    return counts;
}

// One lifetime lowers the count by a factor of e, about 2.718. The floor of 10000 counts keeps
// random scatter small against the tolerance; points 7 and 10 follow at further steps of 3 us.
TEST(SimSignalTest, ScannedGateDelayShowsTheFluorescenceDecay) {
    // Delay from 0 by 1 us: points 1 and 4 are one 3 us lifetime apart.
    std::vector<double> a = ScanA("GM0,2;GD0,0;GY0,1E-6;GW0,5E-7", 10);
    EXPECT_GT(a[0], 10000);
    EXPECT_NEAR(a[0] / a[3], 2.718, 0.15);
    EXPECT_GT(a[3], a[6]);
    EXPECT_GT(a[6], a[9]);
}

// Index i stands for i times 50 mV: a[1] and a[2] at 50 and 100 mV lie on the plateau, a[6] at 300
// mV and a[9] at 450 mV above the pulses.
TEST(SimSignalTest, ScannedDiscriminatorTracesAPulseHeightPlateau) {
    // Level from 0 V by 50 mV: the plateau lies below the 0.2 V pulses, the edge around them.
    std::vector<double> a = ScanA("DM0,1;DL0,0;DY0,.05", 10);
    EXPECT_NEAR(a[2] / a[1], 1.0, 0.05);
    EXPECT_GT(a[0], a[1] * 1.05);  // noise adds below 20 mV
    EXPECT_LT(a[6], a[2] * 0.2);
    EXPECT_LT(a[9], a[2] * 0.01);
}

TEST(SimSignalTest, ScannedPortTunesAcrossTheResonance) {
    // Port 1 from 0 V by 0.1 V: the line peaks at 0.5 V (point 6).
    std::vector<double> a = ScanA("PM1,1;PL1,0;PY1,.1", 11);
    for (int point : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11}) {
        EXPECT_LT(a[point - 1], a[5]) << point;
    }
    EXPECT_LT(a[0], a[5] * 0.3);
}

TEST(SimSignalTest, ReferenceShowsOnlyWhileGateBCoversIt) {
    ManualSimClock clock;
    SimulatedCounter counter(clock, 2);
    // Gate B 20 ns wide, delay from 0 by 20 ns: the 50 ns reference pulse falls in point 3.
    counter.Feed("NP5;CP2,1E7;DT0;GM1,2;GD1,0;GY1,2E-8;GW1,2E-8;CS\r");
    clock.AdvanceSeconds(5);
    std::string replies;
    for (int point = 1; point <= 5; ++point) {
        counter.Feed("QB" + std::to_string(point) + "\r");
        replies += counter.TakeOutput();
    }
    // The five replies run together as "0\r0\r1000\r0\r0\r": four characters, then five for point
    // 3, then four. The 1000 is one second of the 1 kHz reference.
    EXPECT_EQ(replies.substr(0, 4), "0\r0\r");
    EXPECT_EQ(replies.substr(replies.size() - 4), "0\r0\r");
    EXPECT_EQ(replies.substr(4, 5), "1000\r");
}

}  // namespace
