/*
 * Plays an operator and a counter against the scan code and checks what is sent, summed, drawn and
 * beeped. Keys are queued on the fake host first, because ScanKey and the message boxes take them
 * during the call. ScanKey then starts, pauses or resumes, and passes of ServiceScan collect the
 * points, with replies computed by the scripted counter from the query text. The recorded commands
 * and the program state are compared after these steps. A second fixture repeats the scan on the
 * demonstration link, where nothing may be sent.
 */
#include "scan/scan_control.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/keys.h"
#include "display/channels.h"
#include "display/plot.h"
#include "frame/menus.h"
#include "frame/screen/menu_bar_text.h"
#include "frame/screen/screen.h"
#include "link/open_link.h"
#include "tests/support/recording_transport.h"

namespace {

// A counter that finishes every point at once and answers A = 100 n and B = 10 n at point n,
// except for the points listed as pending, which answer -1 once each.
struct ScriptedCounter {
    // An entry is used up by its first A query, so a point listed twice would be pending twice.
    std::vector<int> pendingOnce;

    // Takes the last query in the text and reads its letter and number: "QB   2\r" gives B and 2,
    // answered with "20\r". The space in the format skips the padding before the number. Text
    // without a complete query gets "0\r".
    std::string Answer(std::string_view command) {
        // Commands without a reply (such as "CR;CS") may come first in the same exchange.
        const auto query = command.rfind('Q');
        int point = 0;
        char counter = 0;
        if (query == std::string_view::npos ||
            std::sscanf(std::string(command.substr(query)).c_str(), "Q%c %d", &counter, &point) !=
                2) {
            return "0\r";
        }
        for (auto it = pendingOnce.begin(); it != pendingOnce.end(); ++it) {
            if (*it == point && counter == 'A') {
                // Returning at once matters, as erasing invalidates the iterator the loop would go
                // on with.
                pendingOnce.erase(it);
                return "-1\r";
            }
        }
        return std::to_string(counter == 'A' ? 100 * point : 10 * point) + "\r";
    }
};

class ScanControlTest : public testing::Test {
  protected:
    explicit ScanControlTest(int16_t linkKind = kLinkNationalInstruments) : lp(linkKind) {
        SetUpScreen(p);
        GfxSetEventCapture(lp.gfx, 1);
        p.settings.scanPoints = 3;
        p.scan.pointsPerScan = 3;
        // Fixed ranges, so that the dots of the first and the summed second scan differ.
        p.scan.axisMin = {0, 0, 0};
        p.scan.axisSpan = {1000, 1000, 4};
        // The counter is looked up at the time of each query, so a test can list pending points
        // after the fixture is built.
        lp.link.answer = [this](std::string_view command) { return counter.Answer(command); };
    }
    // Call this before ScanKey, which reads the number and the Enter during its own call.
    void TypeNumberOfScans(const std::string& text) {
        lp.host.PushText(text);
        lp.host.PushKey(kCharEnter, kScanEnter);
    }
    // Main-loop passes until the scan stops or `limit` passes have run.
    int RunScan(int limit = 100) {
        // The limit keeps a scan that never ends from hanging the test; the count returned then
        // equals the limit. With no point pending, a finished run takes points times scans passes.
        int passes = 0;
        while (p.scan.scanRunning && passes < limit) {
            ServiceScan(p);
            ++passes;
        }
        return passes;
    }
    // `first` is a size of the sent list taken earlier, so it never exceeds the present one.
    std::vector<std::string> SentSince(size_t first) const {
        return {lp.link.sent.begin() + static_cast<ptrdiff_t>(first), lp.link.sent.end()};
    }
    // Matches a whole string, padding included, among those the host has recorded; it does not
    // tell whether the text is still on the screen.
    bool Drew(const std::string& text) const {
        for (const auto& s : lp.host.strings) {
            if (s.text == text) {
                return true;
            }
        }
        return false;
    }
    uint8_t PixelAt(GfxPoint at) const { return lp.gfx.pages[0].At(at.x, at.y); }

    LinkedProgram lp;
    // Refers into lp and so has to be declared after it, since members are initialised in the
    // order of declaration.
    Program& p = lp.p;
    ScriptedCounter counter;
};

TEST_F(ScanControlTest, TwoScansOfThreePointsSumAndReplaceTheFirstScansDots) {
    TypeNumberOfScans("2");
    ScanKey(p);
    EXPECT_TRUE(Drew("Number of Scans: "));
    // The prompt shows the number held before the entry, 1, although 2 is about to be read.
    EXPECT_TRUE(Drew("     1."));
    ASSERT_TRUE(p.scan.scanRunning);
    EXPECT_EQ(p.scan.scansRequested, 2);
    EXPECT_EQ(lp.link.sent, std::vector<std::string>{"NE0;CS\r"});
    EXPECT_EQ(lp.host.beeps, 1);

    ServiceScan(p);
    // Must be taken now: the position follows the counts, which the second scan changes. Point 1
    // stands at A = 100 here and at 200 when the position is asked for again below.
    const GfxPoint firstScanDot = DotPosition(p, 1, 1);
    EXPECT_EQ(PixelAt(firstScanDot), p.colours.pens[1]);
    ServiceScan(p);
    ServiceScan(p);
    // The pass that takes the last point of scan 1 also restarts the counter and goes back to
    // point 1, with no pass in between.
    EXPECT_EQ(lp.link.sent.back(), "CR;CS\r") << "the counter is restarted for scan 2";
    EXPECT_EQ(p.scan.currentScan, 2);
    EXPECT_EQ(p.scan.currentPoint, 1);

    RunScan();
    EXPECT_FALSE(p.scan.scanRunning);
    EXPECT_EQ(p.scan.currentPoint, 3) << "a finished scan keeps currentPoint at N";
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(p.data.countsA[n], 2 * 100 * n);
        EXPECT_EQ(p.data.countsB[n], 2 * 10 * n);
        EXPECT_FLOAT_EQ(p.traces.values[1][n], 2 * 100.0f * n);
    }
    const GfxPoint summedDot = DotPosition(p, 1, 1);
    // Were both dots at one place, the erased dot and the new one could not be told apart by the
    // two checks that follow.
    ASSERT_NE(summedDot, firstScanDot);
    EXPECT_EQ(PixelAt(firstScanDot), p.colours.background) << "the first scan's dot is erased";
    EXPECT_EQ(PixelAt(summedDot), p.colours.pens[1]);
    EXPECT_EQ(lp.host.beeps, 2) << "a beep when the run ends";
    EXPECT_EQ(lp.host.strings.back().text.substr(0, 9), "F1: Scan ");
}

TEST_F(ScanControlTest, PointQueriesGoOutAsTwoPiecesWithTheRightJustifiedNumber) {
    TypeNumberOfScans("1");
    ScanKey(p);
    const size_t start = lp.link.sent.size();
    ServiceScan(p);
    // The number is padded to four columns, and A is asked for before B.
    EXPECT_EQ(SentSince(start), (std::vector<std::string>{"QA", "   1\r", "QB", "   1\r"}));
}

TEST_F(ScanControlTest, AnUnfinishedPointIsAskedForAgainOnTheNextPass) {
    counter.pendingOnce = {2};
    TypeNumberOfScans("1");
    ScanKey(p);
    ServiceScan(p);
    const size_t start = lp.link.sent.size();
    // A pass that got no finished point still reports Busy, as the scan is waiting and not idle.
    EXPECT_EQ(ServiceScan(p), ScanService::Busy);
    EXPECT_EQ(SentSince(start), (std::vector<std::string>{"QA", "   2\r"})) << "no B query";
    EXPECT_EQ(p.scan.currentPoint, 2);
    // The reply of -1 is a sign to ask again and must not be added to the counts.
    EXPECT_EQ(p.data.countsA[2], 0);
    ServiceScan(p);
    EXPECT_EQ(p.data.countsA[2], 200);
    EXPECT_EQ(p.scan.currentPoint, 3);
}

TEST_F(ScanControlTest, PauseHoldsTheCounterAndResumeContinuesAtTheSamePoint) {
    TypeNumberOfScans("1");
    ScanKey(p);
    ServiceScan(p);
    // Changed while the scan runs, so that the copy made on resuming can be told from the one made
    // at the start.
    p.settings.discLevel[kDiscA] = -0.5f;
    ScanKey(p);
    EXPECT_TRUE(p.scan.scanPaused);
    EXPECT_EQ(lp.link.sent.back(), "CH\r");
    const size_t held = lp.link.sent.size();
    EXPECT_EQ(ServiceScan(p), ScanService::Idle);
    EXPECT_EQ(lp.link.sent.size(), held) << "nothing is collected while paused";

    ScanKey(p);
    EXPECT_FALSE(p.scan.scanPaused);
    EXPECT_EQ(lp.link.sent.back(), "CS\r");
    EXPECT_FLOAT_EQ(p.scan.scanDiscLevel[kDiscA], -0.5f) << "scan parameters copied again";
    ServiceScan(p);
    // The entry at `held` is the resume command, so the list from held + 1 begins with "QA" and
    // its second piece is the point number.
    EXPECT_EQ(SentSince(held + 1)[1], "   2\r");
}

TEST_F(ScanControlTest, AFinishedScanMustBeResetBeforeTheNextStart) {
    TypeNumberOfScans("1");
    ScanKey(p);
    RunScan();
    // Queued before ScanKey, since the message box waits for a key inside that call.
    lp.host.PushKey(kCharEnter, kScanEnter);  // closes the message box
    const size_t before = lp.link.sent.size();
    ScanKey(p);
    EXPECT_TRUE(Drew(" Must Reset Before Starting Scan "));
    EXPECT_EQ(lp.link.sent.size(), before);

    lp.host.PushKey(0, FunctionKeyScan(6));
    ConfirmReset(p);
    EXPECT_EQ(lp.link.sent.back(), "CR\r");
    // Going back to point 1 is what allows the next start, even though the old counts are still
    // there.
    EXPECT_EQ(p.scan.currentPoint, 1);
    EXPECT_EQ(p.data.countsA[3], 300) << "reset leaves the counts";

    TypeNumberOfScans("1");
    ScanKey(p);
    EXPECT_TRUE(p.scan.scanRunning);
}

// A scan of one point starts at point 1 and also ends there.
TEST_F(ScanControlTest, AOnePointScanStartsCollectsItsPointAndEnds) {
    p.settings.scanPoints = 1;
    p.scan.pointsPerScan = 1;
    TypeNumberOfScans("2");
    ScanKey(p);
    EXPECT_FALSE(Drew(" Must Reset Before Starting Scan "));
    ASSERT_TRUE(p.scan.scanRunning);
    // Two scans of one point take two passes. The first and last point are the same here, so
    // currentPoint alone can't tell a fresh scan from a finished one.
    EXPECT_EQ(RunScan(), 2);
    EXPECT_FALSE(p.scan.scanRunning);
    EXPECT_EQ(p.data.countsA[1], 200);
    EXPECT_EQ(p.data.countsA[2], 0) << "nothing is collected past the one point";
}

TEST_F(ScanControlTest, EscAtTheNumberOfScansStartsNothing) {
    lp.host.PushKey(kCharEsc, kScanEsc);
    ScanKey(p);
    EXPECT_FALSE(p.scan.scanRunning);
    EXPECT_TRUE(lp.link.sent.empty());
    EXPECT_EQ(lp.host.beeps, 0);
}

TEST_F(ScanControlTest, NothingTypedKeepsTheNumberOfScans) {
    p.scan.scansRequested = 4;
    lp.host.PushKey(kCharEnter, kScanEnter);
    ScanKey(p);
    EXPECT_EQ(p.scan.scansRequested, 4);
    EXPECT_TRUE(Drew("     4."));
}

TEST_F(ScanControlTest, ZeroScansRunsOneScanRatherThanForever) {
    TypeNumberOfScans("0");
    ScanKey(p);
    EXPECT_EQ(p.scan.scansRequested, 1);
    // Three passes, far below RunScan's limit of 100, show that the scan ended by itself.
    EXPECT_EQ(RunScan(), 3);
    EXPECT_FALSE(p.scan.scanRunning);
}

// The typed number of scans rounds halves away from zero, as every count of the program does;
// below one it still runs one scan, and it is held within the record's 16 bits.
TEST_F(ScanControlTest, TheTypedNumberOfScansRoundsToTheNearestHalvesAwayFromZero) {
    const struct {
        const char* typed;
        int16_t scans;
    } cases[] = {{"2.5", 3}, {"4.5", 5}, {"2.4", 2},  {"1.5", 2}, {"2.6", 3},
                 {"0.5", 1}, {"0.4", 1}, {"-2.5", 1}, {"-7", 1},  {"40000", 32767}};
    for (const auto& c : cases) {
        // Cleared so that the next ScanKey starts a scan instead of pausing this one. No pass has
        // run, so the point is still 1 and no reset is asked for.
        p.scan.scanRunning = false;
        TypeNumberOfScans(c.typed);
        ScanKey(p);
        EXPECT_EQ(p.scan.scansRequested, c.scans) << c.typed;
        EXPECT_TRUE(p.scan.scanRunning) << c.typed;
    }
}

TEST_F(ScanControlTest, MoreThan2000PointsAreLimitedAndTheUserIsTold) {
    p.settings.scanPoints = 2500;
    p.scan.pointsPerScan = kMaxPoints;
    TypeNumberOfScans("1");
    // The order of the queue counts: the first Enter ends the number, this one answers the
    // message.
    lp.host.PushKey(kCharEnter, kScanEnter);  // closes the message box
    ScanKey(p);
    EXPECT_TRUE(Drew(" Only the first 2000 points are kept "));
    EXPECT_EQ(p.scan.pointsPerScan, kMaxPoints);
    EXPECT_TRUE(p.scan.scanRunning);
}

TEST_F(ScanControlTest, TheMenuLabelFollowsTheScanState) {
    // The three labels are all six characters long, spaces included, so one replaces another
    // without leaving a remainder.
    EXPECT_STREQ(ScanLabel(p.scan), " Scan ");
    TypeNumberOfScans("1");
    ScanKey(p);
    EXPECT_STREQ(ScanLabel(p.scan), " Pause");
    ScanKey(p);
    EXPECT_STREQ(ScanLabel(p.scan), "Resume");
}

class DemonstrationScanTest : public ScanControlTest {
  protected:
    // The recording link stays, to show that nothing reaches it.
    DemonstrationScanTest()
        : ScanControlTest(kLinkDemonstration), recording(std::move(p.transport)) {
        // The base fixture is complete by now and its recording transport has been moved out of
        // the program, so the demonstration link is opened in its place.
        OpenLink(p, LinkOptions{});
    }

    std::unique_ptr<Transport> recording;
};

TEST_F(DemonstrationScanTest, EveryPointReadsItsOwnNumberSummedOverScans) {
    TypeNumberOfScans("3");
    ScanKey(p);
    EXPECT_EQ(RunScan(), 9);
    for (int n = 1; n <= 3; ++n) {
        // In this mode point n reads n on both counters, so three scans leave 3 x 2 = 6 at point
        // 2.
        EXPECT_EQ(p.data.countsA[n], 3 * n);
        EXPECT_EQ(p.data.countsB[n], 3 * n);
    }
    EXPECT_TRUE(lp.link.sent.empty()) << "demonstration mode sends nothing";
}

TEST_F(DemonstrationScanTest, TheMainLoopCollectsOnePointPerPass) {
    TypeNumberOfScans("1");
    ScanKey(p);
    // The main loop calls the scan service itself; true means that the pass found work, here point
    // 1.
    EXPECT_TRUE(MainLoopPass(p));
    EXPECT_EQ(p.scan.currentPoint, 2);
    MainLoopPass(p);
    MainLoopPass(p);
    EXPECT_FALSE(p.scan.scanRunning);
    EXPECT_FALSE(MainLoopPass(p)) << "an idle pass with no key finds nothing to do";
}

}  // namespace
