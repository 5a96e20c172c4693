#include "settings/summary.h"

#include <cstdlib>

#include "display/plot.h"
#include "frame/screen/screen.h"
#include "settings/records/option_texts.h"
#include "settings/settings_exchange.h"
#include "settings/value_parts.h"

namespace {

constexpr int kLeft = 20;
constexpr int kTop = 20;
constexpr int kLineHeight = 15;
constexpr int kPollTicks = 40;
// While it waits the summary sleeps between looks at the keyboard, as the idle main loop does.
constexpr int kIdleMilliseconds = 20;

// Lines of text from the top left of the screen.
class Lines {
  public:
    explicit Lines(Program& p) : p_(p) { GfxMoveTo(p_.gfx, kLeft, y_); }
    void Next(int count = 1) {
        y_ += count * kLineHeight;
        GfxMoveTo(p_.gfx, kLeft, y_);
    }

  private:
    Program& p_;
    int y_ = kTop;
};

void Text(Program& p, const char* text) {
    GfxDrawString(p.gfx, text);
}

void DrawModes(Program& p, Lines& line) {
    const InstrumentSettings& s = p.settings;
    Text(p, "Modes:");
    line.Next();
    DrawOption(p.gfx, kCountModeOptions, s.countMode);
    line.Next();
    Text(p, "A ");
    DrawOption(p.gfx, kSourceAOptions, s.sourceA);
    Text(p, "   B ");
    DrawOption(p.gfx, kSourceBOptions, s.sourceB);
    Text(p, "   T ");
    DrawOption(p.gfx, kSourceTOptions, s.sourceT);
    line.Next();
    DrawLabelledNumber(p, "B Set = ", s.presetB, kPresetFormat);
    Gap(p, 20);
    DrawLabelledNumber(p, "T Set = ", s.presetT, kPresetFormat);
    line.Next();
    DrawLabelledNumber(p, "N Periods = ", s.scanPointsReal, kPointsFormat);
    DrawLabelledNumber(p, " At Point ", p.scan.currentPoint, kPointsFormat);
    DrawLabelledNumber(p, " In Scan ", p.scan.currentScan, kPointsFormat);
    line.Next();
    // Unlike the setup screen, a dwell time of 0 shows as the number.
    DrawOption(p.gfx, kScanEndOptions, s.scanEndAction);
    Gap(p, 30);
    DrawLabelledNumber(p, "Dwell = ", s.dwellTime, kPresetFormat);
    line.Next();
    DrawOption(p.gfx, kAnalogSourceOptions, s.analogSource);
    Text(p, "    ");
    DrawOption(p.gfx, kAnalogRangeOptions, s.analogRange);
}

void DrawLevels(Program& p, Lines& line) {
    const InstrumentSettings& s = p.settings;
    EntryColumns unused{};  // the summary's numbers are not typed over
    Text(p, "Levels:");
    line.Next();
    Text(p, "Trigger ");
    DrawOption(p.gfx, kSlopeOptions, s.triggerSlope);
    Gap(p, 30);
    DrawLabelledNumber(p, "Level = ", s.triggerLevel, kShortFormat);
    constexpr const char* kDiscLabels[] = {"A Disc: ", "B Disc: ", "T Disc: "};
    for (size_t d = 0; d < 3; ++d) {
        line.Next();
        Text(p, kDiscLabels[d]);
        DrawOption(p.gfx, kSlopeOptions, s.discSlope[d]);
        Gap(p, 20);
        DrawLevelPart(p, unused, s.discMode[d], s.discLevel[d], s.discStep[d]);
    }
    constexpr const char* kPortLabels[] = {"Port 1: ", "Port 2: "};
    for (size_t i = 0; i < 2; ++i) {
        line.Next();
        Text(p, kPortLabels[i]);
        DrawLevelPart(p, unused, s.portMode[i], s.portLevel[i], s.portStep[i]);
    }
}

void DrawGates(Program& p, Lines& line) {
    EntryColumns unused{};
    constexpr const char* kGateLabels[] = {"A Gate:", "B Gate:"};
    for (int gate = kGateA; gate <= kGateB; ++gate) {
        Text(p, kGateLabels[gate]);
        line.Next();
        DrawGatePart(p, unused, gate);
        line.Next();
    }
}

// The whole screen as one box in the box background, the lines in pen 0 on it.
void DrawSummary(Program& p) {
    {
        const DevicePixels device(p);
        SetPen(p, Pen::BoxBackground);
        DrawBox(p, p.screen.screen);
    }
    SetPen(p, Pen::Normal);
    GfxSetBackColor(p.gfx, p.colours.Of(Pen::BoxBackground));
    Lines line(p);
    DrawModes(p, line);
    line.Next(2);
    DrawLevels(p, line);
    line.Next(2);
    DrawGates(p, line);
}

// The counter is asked once the clock has moved more than 40 ticks from the last time, either
// way, so a clock that wrapped round asks at once.
bool PollDue(SetupState& setup, uint16_t stamp) {
    const auto now = static_cast<int16_t>(stamp);
    if (std::abs(int{now} - int{setup.lastSummaryPoll}) <= kPollTicks) {
        return false;
    }
    setup.lastSummaryPoll = now;
    return true;
}

void WaitForKey(Program& p, Recording closingKey) {
    for (;;) {
        GfxEvent key;
        if (ReadKey(p, kNoWait, key, closingKey)) {
            return;
        }
        if (PollDue(p.setup, key.stamp) && SettingsChangedPoll(p) != 0) {
            ReadAllSettings(p);
            DrawSummary(p);
        }
        p.host.RunErrand();
        p.host.Idle(kIdleMilliseconds);
    }
}

// Marks the summary as shown for as long as it waits, however it ends.
class ShownScope {
  public:
    explicit ShownScope(Program& p) : p_(p) { p_.frame.summaryShown = true; }
    ~ShownScope() { p_.frame.summaryShown = false; }
    ShownScope(const ShownScope&) = delete;
    ShownScope& operator=(const ShownScope&) = delete;

  private:
    Program& p_;
};

}  // namespace

void ShowSettingsSummary(Program& p, Recording closingKey) {
    GfxStateBuffer saved;
    GfxSaveState(p.gfx, saved);
    {
        const ShownScope shown(p);
        DrawSummary(p);
        WaitForKey(p, closingKey);
    }
    GfxRestoreState(p.gfx, saved);
}

void ShowSummary(Program& p) {
    ShowSettingsSummary(p);
    ClearScreen(p);
    RedrawPlot(p);
    DrawMenuBar(p);
}
