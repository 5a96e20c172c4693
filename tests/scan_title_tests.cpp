#include "scan/scan_title.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "tests/support/fake_host.h"

namespace {

ScanState Running(int scan, int of, int point, int points) {
    ScanState s;
    s.scanRunning = true;
    s.currentScan = static_cast<int16_t>(scan);
    s.scansRequested = static_cast<int16_t>(of);
    s.currentPoint = static_cast<int16_t>(point);
    s.pointsPerScan = static_cast<int16_t>(points);
    return s;
}

ScanState Paused(ScanState s) {
    s.scanPaused = true;
    return s;
}

constexpr double kSecondsPerTick = 0.054925;

// The pace at which the points left, (5 - 2) x 2000 + (2000 - 740 + 1) = 7261 of them, take
// `seconds`.
double PaceFor(double seconds) {
    return 7261 / (seconds / kSecondsPerTick);
}

TEST(WindowTitle, TellsTheScanRunningPausedOrNone) {
    const ScanState running = Running(2, 5, 740, 2000);
    struct Case {
        const char* what;
        ScanState scan;
        std::optional<double> pace;
        const char* title;
    };
    ScanState finished = Running(5, 5, 2000, 2000);
    finished.scanRunning = false;
    const std::vector<Case> cases{
        {"idle", ScanState{}, std::nullopt, "QL785"},
        {"finished, a pace still at hand", finished, 3.0, "QL785"},
        {"running, pace not known yet", running, std::nullopt,
         "QL785 - scan 2 of 5, point 740 of 2000"},
        {"running", running, PaceFor(70),
         "QL785 - scan 2 of 5, point 740 of 2000, about 1 min 10 s left"},
        {"running, hours left", running, PaceFor(2 * 3600 + 5 * 60 + 20),
         "QL785 - scan 2 of 5, point 740 of 2000, about 2 h 5 min left"},
        {"last point of the last scan, due in a second", Running(1, 1, 100, 100), 1.0 / 18,
         "QL785 - scan 1 of 1, point 100 of 100, about 5 s left"},
        {"paused", Paused(running), PaceFor(70), "QL785 - scan 2 of 5, point 740 of 2000, paused"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TitleText(c.scan, c.pace), c.title) << c.what;
    }
}

TEST(WindowTitle, TimeLeftIsRoundedSoThatTheTitleStaysStill) {
    struct Case {
        double seconds;
        const char* text;
    };
    const std::vector<Case> cases{
        {0.4, "about 5 s left"},         {3, "about 5 s left"},
        {42.4, "about 40 s left"},       {57.4, "about 55 s left"},
        {57.6, "about 1 min left"},      {70, "about 1 min 10 s left"},
        {74.9, "about 1 min 10 s left"}, {3594, "about 59 min 50 s left"},
        {3596, "about 1 h left"},        {3629, "about 1 h left"},
        {3631, "about 1 h 1 min left"},  {90000, "about 25 h left"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeLeftText(c.seconds), c.text) << c.seconds << " s";
    }
}

// The pace counts the time the scan was seen running: a pause is left out, a second of running
// comes before any pace, and a scan that ends leaves nothing for the next.
TEST(WindowTitle, PaceLeavesPausesOutAndStartsAfreshWithEachScan) {
    ScanPace pace;
    ObservePace(pace, Running(1, 1, 1, 2000), 100);
    ObservePace(pace, Running(1, 1, 21, 2000), 110);
    EXPECT_EQ(PointsPerTick(pace), std::nullopt) << "10 ticks say too little";
    ObservePace(pace, Running(1, 1, 41, 2000), 120);
    EXPECT_EQ(PointsPerTick(pace), 2.0);

    ObservePace(pace, Paused(Running(1, 1, 45, 2000)), 125);
    ObservePace(pace, Paused(Running(1, 1, 45, 2000)), 500);
    ObservePace(pace, Running(1, 1, 45, 2000), 600);
    ObservePace(pace, Running(1, 1, 85, 2000), 610);
    // 20 + 10 ticks of running with 40 + 40 points; the points between the look at tick 120
    // and the pause go with the time they took.
    EXPECT_EQ(PointsPerTick(pace), 80.0 / 30);

    ObservePace(pace, Running(2, 3, 5, 2000), 620);
    EXPECT_EQ(PointsPerTick(pace), (80.0 + 2000 - 84 + 4) / 40) << "into the next scan";

    ScanState stopped = Running(2, 3, 5, 2000);
    stopped.scanRunning = false;
    ObservePace(pace, stopped, 630);
    ObservePace(pace, Running(1, 1, 1, 2000), 640);
    ObservePace(pace, Running(1, 1, 2, 2000), 700);
    EXPECT_EQ(PointsPerTick(pace), 1.0 / 60) << "a scan started again is measured from its start";

    // Reset and started again between two looks: the points went down, and the pace with them.
    ObservePace(pace, Running(1, 1, 900, 2000), 800);
    ObservePace(pace, Running(1, 1, 3, 2000), 810);
    ObservePace(pace, Running(1, 1, 13, 2000), 830);
    EXPECT_EQ(PointsPerTick(pace), 0.5);
}

// The main loop looks at the title every 5 ticks and hands it to the host only when it changed.
TEST(WindowTitle, IsHandedOverAtMostEveryFiveTicksAndOnlyWhenChanged) {
    FakeHost host;
    Gfx gfx(DisplayKind::Colour720x348, host);
    Program p(gfx, host);
    std::vector<uint32_t> handedAt;
    auto pass = [&] {
        const size_t before = host.titles.size();
        UpdateWindowTitle(p);
        if (host.titles.size() > before) {
            handedAt.push_back(host.Ticks());
        }
        host.AdvanceTicks(1);
    };
    for (int i = 0; i < 10; ++i) {
        pass();
    }
    EXPECT_TRUE(host.titles.empty()) << "the window starts with the idle title";

    p.scan = Running(1, 2, 1, 100);
    for (int i = 0; i < 40; ++i) {
        pass();
        ++p.scan.currentPoint;  // a point every two ticks
        pass();
    }
    ASSERT_FALSE(handedAt.empty());
    for (size_t i = 1; i < handedAt.size(); ++i) {
        EXPECT_GE(handedAt[i] - handedAt[i - 1], kTitleLookTicks);
    }
    EXPECT_EQ(host.titles.front(), "QL785 - scan 1 of 2, point 1 of 100");
    // The last look, at tick 85: 38 points done in the 75 ticks since the first, 162 left,
    // 320 ticks or 17.6 s.
    EXPECT_EQ(host.titles.back(), "QL785 - scan 1 of 2, point 39 of 100, about 20 s left");

    p.scan.scanPaused = true;
    const size_t handed = host.titles.size();
    for (int i = 0; i < 20; ++i) {
        pass();
    }
    ASSERT_EQ(host.titles.size(), handed + 1) << "a paused scan's title stays as it is";
    EXPECT_EQ(host.titles.back(), "QL785 - scan 1 of 2, point 41 of 100, paused");
    p.scan = ScanState{};
    for (int i = 0; i < 10; ++i) {
        pass();
    }
    EXPECT_EQ(host.titles.back(), "QL785");
}

}  // namespace
