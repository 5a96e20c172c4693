// The settings summary: its twenty lines, the poll of the counter while it waits and the redraw
// that follows a front-panel change, and the summary on the second graphics page.

#include "settings/summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/keys.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"
#include "frame/startup.h"
#include "settings/settings_exchange.h"
#include "settings/setup_screens.h"
#include "sim/counter.h"
#include "sim/sim_clock.h"
#include "tests/support/recording_transport.h"
#include "tests/support/screen_program.h"

using namespace std::string_literals;

namespace {

using Texts = std::vector<std::string>;

constexpr int kTop = 20;
constexpr int kLineHeight = 15;

// The texts of each line of the summary, by line number from 1; only strings drawn from
// `first` on count.
std::map<int, Texts> LinesOf(const FakeHost& host, size_t first = 0) {
    std::map<int, Texts> lines;
    for (size_t i = first; i < host.strings.size(); ++i) {
        const auto& s = host.strings[i];
        lines[(s.y - kTop) / kLineHeight + 1].push_back(s.text);
    }
    return lines;
}

InstrumentSettings DistinctSettings() {
    InstrumentSettings s;
    s.countMode = 1;
    s.sourceA = 1;
    s.sourceB = 0;
    s.sourceT = 1;
    s.presetB = 1000;
    s.presetT = 1e6f;
    s.scanPointsReal = 250;
    s.scanEndAction = 1;
    s.dwellTime = 0;
    s.analogSource = 3;
    s.triggerSlope = 1;
    s.triggerLevel = 2.5f;
    s.discLevel[kDiscA] = 0.15f;
    s.discStep[kDiscA] = 9;  // not shown: the level is fixed
    s.discSlope[kDiscB] = 1;
    s.discMode[kDiscB] = 1;
    s.discLevel[kDiscB] = 1.5f;
    s.discStep[kDiscB] = 0.15f;
    s.portMode[0] = 1;
    s.portLevel[0] = 12.34f;
    s.portStep[0] = -0.15f;
    s.gateDelay[kGateA] = 5;  // not shown: the gate is open all the time
    s.gateMode[kGateB] = 2;
    s.gateDelay[kGateB] = 1e-6f;
    s.gateWidth[kGateB] = 0.5f;
    s.gateDelayStep[kGateB] = 150;
    return s;
}

class SummaryTest : public testing::Test {
  protected:
    SummaryTest() {
        ConnectProgram(p);
        SetUpScreen(p);
        GfxSetEventCapture(lp.gfx, 1);
        lp.link.answer = [this](std::string_view command) { return Answer(command); };
    }

    // A counter whose settings are all 0 except the count mode, and whose status answers 1
    // at the ticks listed in `changedAt`.
    std::string Answer(std::string_view command) {
        if (command == "SS0\r") {
            polls.push_back(host.Ticks());
            return changedOnce.erase(static_cast<int>(polls.size())) ? "1\r" : "0\r";
        }
        return command == "CM\r" ? std::to_string(countMode) + "\r" : "0\r";
    }
    // The key that closes the summary, `ticks` from now.
    void CloseAfter(uint32_t ticks) { host.PushKey(' ', kScanSpace, ticks); }

    LinkedProgram lp;
    Program& p = lp.p;
    FakeHost& host = lp.host;
    std::vector<uint32_t> polls;  // the ticks at which "SS0" was asked
    std::set<int> changedOnce;    // the polls (from 1) that find a front-panel change
    int countMode = 0;
};

TEST_F(SummaryTest, ShowsTwentyLinesOfSettingsAndScanProgress) {
    p.settings = DistinctSettings();
    p.scan.currentPoint = 17;
    p.scan.currentScan = 2;
    host.AdvanceTicks(10);  // no poll: the clock is within 40 ticks of the last poll, at 0
    CloseAfter(0);
    ShowSettingsSummary(p);
    const std::map<int, Texts> expected{
        {1, {"Modes:"}},
        {2, {"A-B for Preset T"}},
        {3, {"A ", "Source = Input 1", "   B ", "Source = Input 1", "   T ", "Source = Input 2"}},
        // The B preset shows although the count mode does not use it.
        {4, {"B Set = ", " 1.E+03", "T Set = ", " 1.E+06"}},
        {5, {"N Periods = ", "    250.", " At Point ", "     17.", " In Scan ", "      2."}},
        // A dwell time of 0 is a number here.
        {6, {"At End: Start", "Dwell = ", " 0.E+00"}},
        {7, {"Source = A+B", "    ", "Range = LOG"}},
        {9, {"Levels:"}},
        {10, {"Trigger ", "Slope = -", "Level = ", "  2.5    "}},
        {11, {"A Disc: ", "Slope = +", "Fixed", "Level= ", "  .150    "}},
        {12,
         {"B Disc: ", "Slope = -", "Scanning", "Level= ", "  1.50    ", "Inc = ", "  .150    "}},
        {13, {"T Disc: ", "Slope = +", "Fixed", "Level= ", "   .00    "}},
        {14, {"Port 1: ", "Scanning", "Level= ", "  12.3    ", "Inc = ", " -.150    "}},
        {15, {"Port 2: ", "Fixed", "Level= ", "   .00    "}},
        {17, {"A Gate:"}},
        {18, {"Mode = ", "CW"}},
        {19, {"B Gate:"}},
        {20,
         {"Mode = ", "Scanning", "Initial ", "Delay= ", " 1.00E-06", "Width= ", "  .50    ",
          "Inc= ", " 1.50E+02"}},
    };
    EXPECT_EQ(LinesOf(host), expected);
    EXPECT_TRUE(polls.empty());
    for (const auto& s : host.strings) {
        EXPECT_EQ(s.colour, p.colours.pens[0]) << s.text;
    }
}

TEST_F(SummaryTest, LinesStartAtTheLeftMarginWithTheirGaps) {
    p.settings = DistinctSettings();
    host.AdvanceTicks(10);
    CloseAfter(0);
    ShowSettingsSummary(p);
    std::map<int, std::vector<FakeHost::DrawnString>> lines;
    for (const auto& s : host.strings) {
        lines[(s.y - kTop) / kLineHeight + 1].push_back(s);
    }
    for (const auto& [line, drawn] : lines) {
        EXPECT_EQ(drawn.front().x, 20) << "line " << line;
        EXPECT_EQ(drawn.front().y, kTop + kLineHeight * (line - 1));
    }
    EXPECT_EQ(lines[6][1].x, 20 + 13 * 9 + 30) << "a gap of 30 before the dwell";
    EXPECT_EQ(lines[4][2].x, 20 + 8 * 9 + 7 * 9 + 20) << "a gap of 20 before the T preset";
}

TEST_F(SummaryTest, FillsTheScreenWithTheBoxBackgroundAndRestoresTheDrawingState) {
    GfxSetPenColor(lp.gfx, 3);
    GfxSetTextMode(lp.gfx, kModeXor);
    GfxMoveTo(lp.gfx, 300, 200);
    const GfxState before = lp.gfx.state;
    CloseAfter(0);
    ShowSettingsSummary(p);
    EXPECT_EQ(lp.gfx.state.penColor, before.penColor);
    EXPECT_EQ(lp.gfx.state.textMode, before.textMode);
    EXPECT_EQ(lp.gfx.state.penX, before.penX);
    EXPECT_EQ(lp.gfx.state.backColor, before.backColor);
    const Surface& page = lp.gfx.pages[0];
    EXPECT_EQ(page.At(page.width - 20, page.height - 20), p.colours.Of(Pen::BoxBackground));
    EXPECT_FALSE(p.frame.summaryShown);
}

// The first poll comes as soon as the clock is more than 40 ticks from 0, then every 41 ticks.
TEST_F(SummaryTest, PollsTheCounterEveryFortyOneTicksWhileItWaits) {
    host.AdvanceTicks(100);
    CloseAfter(130);
    ShowSettingsSummary(p);
    EXPECT_EQ(polls, (std::vector<uint32_t>{100, 141, 182, 223}));
    EXPECT_EQ(lp.link.receives, 4) << "nothing but the polls";
    EXPECT_EQ(p.setup.lastSummaryPoll, 223);
}

TEST_F(SummaryTest, TheLastPollTimeOutlivesTheSummary) {
    host.AdvanceTicks(100);
    CloseAfter(0);
    ShowSettingsSummary(p);
    CloseAfter(20);
    ShowSettingsSummary(p);
    EXPECT_EQ(polls, (std::vector<uint32_t>{100})) << "the second summary is within 40 ticks";
}

TEST_F(SummaryTest, AFrontPanelChangeRereadsTheSettingsAndDrawsTheSummaryAgain) {
    host.AdvanceTicks(100);
    changedOnce = {2};
    CloseAfter(60);
    ShowSettingsSummary(p);
    ASSERT_EQ(polls, (std::vector<uint32_t>{100, 141}));
    EXPECT_EQ(lp.link.receives, 2 + 40) << "every setting read once after the change";
    const auto first = std::ranges::find(host.strings, "Modes:"s, &FakeHost::DrawnString::text);
    const auto second = std::find_if(first + 1, host.strings.end(),
                                     [](const auto& s) { return s.text == "Modes:"; });
    ASSERT_NE(second, host.strings.end()) << "drawn again";
    EXPECT_EQ(p.settings.sourceB, -1) << "read back from a counter that answers 0";
}

TEST_F(SummaryTest, TheRedrawShowsTheSettingsReadAfterTheChange) {
    host.AdvanceTicks(100);
    changedOnce = {1};
    countMode = 3;
    CloseAfter(1);
    ShowSettingsSummary(p);
    EXPECT_EQ(LinesOf(host)[2], (Texts{"A,B for Preset T", "A for Preset B"}));
}

// ---- The second page ----

class SecondPageSummaryTest : public testing::Test, protected ScreenProgram {
  protected:
    void SetUp() override {
        ASSERT_TRUE(p.frame.secondPageAvailable);
        DrawMenuBar(p);
    }
    void AltS() { host.PushKey(0, kScanS); }
    GfxEvent Read() {
        GfxEvent event;
        EXPECT_TRUE(ReadKey(p, kWait, event));
        return event;
    }
};

TEST_F(SecondPageSummaryTest, AltSDrawsOnPageOneAndLeavesThePlotOnPageZero) {
    const std::vector<uint8_t> page0 = gfx.pages[0].pixels;
    AltS();
    host.PushKey('x');  // closes the summary
    host.PushKey('y');
    EXPECT_EQ(Read().charCode, 'y');
    EXPECT_EQ(gfx.pages[0].pixels, page0);
    const Surface& page1 = gfx.pages[1];
    EXPECT_EQ(page1.At(page1.width - 20, page1.height - 20), p.colours.Of(Pen::BoxBackground));
    EXPECT_EQ(gfx.drawPage, 0);
    EXPECT_EQ(gfx.displayPage, 0);
}

TEST_F(SecondPageSummaryTest, AltSInsideTheSummaryDoesNothing) {
    AltS();
    AltS();
    host.PushKey('x');
    host.PushKey('y');
    host.displayPages.clear();
    EXPECT_EQ(Read().charCode, 'y');
    EXPECT_EQ(host.displayPages, (std::vector<int>{257, 256})) << "one summary, no second one";
    EXPECT_EQ(std::ranges::count(host.strings, "Modes:"s, &FakeHost::DrawnString::text), 1);
}

// A recording keeps the keys typed around the summary, not the one that closed it: replayed, it
// would reach whatever reads keys then.
TEST_F(SecondPageSummaryTest, TheKeyClosingAnAltSSummaryIsNotRecorded) {
    host.PushKey(0, kScanCtrlF1);
    host.PushKey('a');
    AltS();
    host.PushKey('x');  // closes the summary
    host.PushKey('b');
    host.PushKey(0, kScanCtrlF1);
    EXPECT_EQ(Read().charCode, 'a');
    EXPECT_EQ(Read().charCode, 'b');
    GfxEvent none;
    EXPECT_FALSE(ReadKey(p, kNoWait, none));
    ASSERT_EQ(p.macros.lengths[0], 2);
    EXPECT_EQ(p.macros.keyWords[0] & 0xFF, 'a');
    EXPECT_EQ(p.macros.keyWords[1] & 0xFF, 'b');
}

// Shown from a menu, the summary's key is a key like any other and joins the recording.
TEST_F(SecondPageSummaryTest, TheKeyClosingAMenuSummaryIsRecorded) {
    p.recorder = MacroRecorder{true, 1, 1};
    host.PushKey('x');
    ShowSettingsSummary(p);
    EXPECT_EQ(p.recorder.position, 2);
    EXPECT_EQ(p.macros.keyWords[0] & 0xFF, 'x');
}

// ---- Against the simulated counter ----

// The counter inside the test, on the test's clock: what it is sent is fed to it, and each
// reply read is its next reply line. A front-panel change can be set for a tick; the counter is
// only seen through what it is sent, so making the change before the first piece sent from
// that tick on is the same as making it then.
class CounterTransport : public Transport {
  public:
    explicit CounterTransport(FakeHost& host)
        : host_(host), clock_([&host] { return host.microseconds; }), counter(clock_, 5) {}
    void FrontPanelChangeAt(uint32_t tick, std::string command) {
        changeTick_ = tick;
        change_ = std::move(command);
    }
    LinkResult Send(std::string_view piece) override {
        if (!change_.empty() && host_.Ticks() >= changeTick_) {
            counter.FrontPanelChange(change_);
            change_.clear();
        }
        counter.Feed(piece);
        return LinkResult::Ok;
    }
    LinkResult Receive(ReplyBuffer& reply) override {
        const std::string line = counter.TakeReplyLine().value_or("");
        std::copy(line.begin(), line.end(), reply.text.begin());
        return LinkResult::Ok;
    }

  private:
    FakeHost& host_;
    FunctionSimClock clock_;
    uint32_t changeTick_ = 0;
    std::string change_;

  public:
    SimulatedCounter counter;
};

class SimulatedCounterTest : public testing::Test {
  protected:
    SimulatedCounterTest() {
        p.link.linkKind = kLinkNationalInstruments;
        auto transport = std::make_unique<CounterTransport>(host);
        link = transport.get();
        p.transport = std::move(transport);
        ConnectProgram(p);
        SetUpScreen(p);
        GfxSetEventCapture(gfx, 1);
        ReadAllSettings(p);
    }

    FakeHost host;
    Gfx gfx{DisplayKind::Colour720x348, host};
    Program p{gfx, host};
    CounterTransport* link = nullptr;
};

// A change at the counter's front panel just after a poll is on the open summary 41 ticks
// later, before a key 41 ticks after the change closes it.
TEST_F(SimulatedCounterTest, AFrontPanelChangeShowsOnTheOpenSummaryWithinFortyOneTicks) {
    host.AdvanceTicks(100);
    link->FrontPanelChangeAt(101, "AS2");
    host.PushKey(' ', kScanSpace, 42);
    ShowSettingsSummary(p);
    EXPECT_EQ(std::ranges::count(host.strings, "Modes:"s, &FakeHost::DrawnString::text), 2);
    EXPECT_EQ(std::ranges::count(host.strings, "Source = A-B"s, &FakeHost::DrawnString::text), 1);
    EXPECT_EQ(p.settings.analogSource, 2);
}

// The counter keeps three significant digits: the value typed comes back rounded, with a beep.
TEST_F(SimulatedCounterTest, AValueTheCounterRoundsComesBackRoundedWithABeep) {
    host.PushKey(kCharEnter, kScanEnter);  // "Trigger"
    host.PushKey(kCharEnter, kScanEnter);  // "Slope = +"
    host.PushText("0.12345");
    host.PushKey(kCharEnter, kScanEnter);
    host.PushKey(kCharEsc, kScanEsc);
    SetupScreen(p, kLevelsScreen);
    EXPECT_FLOAT_EQ(p.settings.triggerLevel, 0.123f);
    EXPECT_EQ(host.beeps, 2) << "one before the entry, one for the rounded answer";
}

}  // namespace
