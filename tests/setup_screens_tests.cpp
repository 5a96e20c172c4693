// The setup screens: the value line of every row, editing a row's lists and numbers with what
// reaches the counter, the shared highlighted row, and the menu that opens the screens.

#include "settings/setup_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/keys.h"
#include "frame/screen/screen.h"
#include "frame/startup.h"
#include "gfx/font.h"
#include "settings/boxes/boxes.h"
#include "tests/support/recording_transport.h"

using namespace std::string_literals;

namespace {

using Pieces = std::vector<std::string>;
using Texts = std::vector<std::string>;

constexpr int kCell = 9;  // layout pixels per character

// A test queues its whole run of keys first and then calls the screen, which reads them until the
// closing Esc makes it return. What the screen did is then read from three logs: the texts drawn
// and the beeps in the host, and the pieces sent on the link.
class SetupScreensTest : public testing::Test {
  protected:
    SetupScreensTest() {
        ConnectProgram(p);
        SetUpScreen(p);
        GfxSetEventCapture(lp.gfx, 1);
        // With this answer in place a setting that is sent out gets confirmed, so the tests see
        // one plain exchange for each setting.
        lp.link.answer = ConfirmSetting;
    }

    // The order of the arguments turns round here: scan code first for the caller, character first
    // for PushKey. Cursor keys carry no character and pass 0.
    void Key(uint8_t scan, uint8_t character = 0) { host.PushKey(character, scan); }
    void Enter() { Key(kScanEnter, kCharEnter); }
    void Esc() { Key(kScanEsc, kCharEsc); }
    void Down(int times = 1) {
        for (int i = 0; i < times; ++i) {
            Key(kScanDown);
        }
    }
    // Ends the text with Enter, so an empty text is a bare Enter at the number entry, which keeps
    // the old number.
    void Type(const std::string& text) {
        host.PushText(text);
        Enter();
    }

    // The texts drawn on the prompt line by the value line of `row` of `screen`.
    std::vector<FakeHost::DrawnString> Drawn(int screen, int row) {
        // ShowValueLine is given only the row and takes the screen from the settings, so this
        // helper changes p.settings. A test that compares settings before and after has to allow
        // for that.
        p.settings.setupScreen = static_cast<int16_t>(screen);
        // The log holds everything drawn since the fixture was built. Remembering its length, and
        // not an iterator that growth could invalidate, lets the return pick out just what this
        // call drew.
        const size_t mark = host.strings.size();
        ShowValueLine(p, row);
        return {host.strings.begin() + static_cast<ptrdiff_t>(mark), host.strings.end()};
    }
    Texts ValueLine(int screen, int row) {
        Texts texts;
        for (const auto& s : Drawn(screen, row)) {
            texts.push_back(s.text);
        }
        return texts;
    }
    // The last value line drawn: the texts at the prompt's baseline after the last one that
    // starts at the prompt position.
    Texts LastValueLine() const {
        // Goes through the log once and starts over at each text at x 5, the place where a value
        // line begins. If "Source = Input 1" was drawn there and later "Source = Input 2" with "B
        // Set = " and its number, only the last three texts remain. Texts with another baseline,
        // such as list entries and row labels, are passed over.
        Texts texts;
        for (const auto& s : host.strings) {
            if (s.y != 13) {
                continue;
            }
            if (s.x == 5) {
                texts.clear();
            }
            texts.push_back(s.text);
        }
        return texts;
    }
    long Count(const std::string& text) const {
        // Compares whole texts over the entire log of the test, so redrawing the same text raises
        // the count. Tests use this to prove how often a line was drawn.
        return std::ranges::count(host.strings, text, &FakeHost::DrawnString::text);
    }
    // Whether the cell of the text drawn at x on the prompt line is inverse: its blank ninth
    // column shows the pen colour instead of the background.
    bool InverseAt(int x) const {
        // The baseline 13 less the ascent is the top pixel row of the cell. For a text at x 5 the
        // pixel read is at column 5 + 9 - 1 = 13.
        return lp.gfx.pages[0].At(x + kCell - 1, 13 - kCellAscent) == p.colours.pens[0];
    }

    // Has to stay ahead of the two references below, since members are initialised in the order of
    // declaration and both refer to parts of it.
    LinkedProgram lp;
    Program& p = lp.p;
    FakeHost& host = lp.host;
};

// ---- Value lines ----

struct ValueLineCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // characters that are valid in a C++ identifier.
    std::string name;
    int screen;
    int row;
    // A plain function pointer is enough because the lambdas capture nothing; their auto parameter
    // is fixed to InstrumentSettings by the conversion.
    void (*set)(InstrumentSettings&);
    // Expected in drawing order, blanks included, since the padding of a number is part of what is
    // checked.
    Texts texts;
};

// GoogleTest finds this by argument-dependent lookup when it describes a parameter. Without it the
// case would be printed as raw bytes.
void PrintTo(const ValueLineCase& c, std::ostream* os) {
    *os << c.name;
}

class SetupValueLines : public SetupScreensTest,
                        public testing::WithParamInterface<ValueLineCase> {};

// The setter changes only the fields that matter to its case; the other texts come from the
// fixture's starting settings. A changed starting value can therefore break cases that never
// mention the field.
TEST_P(SetupValueLines, ShowTheRowsFieldsWithTheirLabelsAndFormats) {
    const ValueLineCase& c = GetParam();
    c.set(p.settings);
    EXPECT_EQ(ValueLine(c.screen, c.row), c.texts);
}

INSTANTIATE_TEST_SUITE_P(
    SetupScreens, SetupValueLines,
    testing::Values(
        ValueLineCase{
            "CountMode", kModeScreen, 0, [](auto& s) { s.countMode = 3; }, {"A for Preset B"}},
        ValueLineCase{
            "CounterA", kModeScreen, 1, [](auto& s) { s.sourceA = 0; }, {"Source = 10 Mhz"}},
        ValueLineCase{"CounterBPresetInExponentForm",
                      kModeScreen,
                      2,
                      [](auto& s) {
                          // Options are stored as list indexes counted from 0, so 1 stands for the
                          // second input.
                          s.sourceB = 1;
                          s.presetB = 1000;
                      },
                      {"Source = Input 2", "B Set = ", " 1.E+03"}},
        // Demonstration mode reads counter B's input as -1: no option stands for it.
        ValueLineCase{"CounterBOutsideItsList",
                      kModeScreen,
                      2,
                      [](auto& s) { s.sourceB = -1; },
                      {"B Set = ", " 0.E+00"}},
        ValueLineCase{"TCounter",
                      kModeScreen,
                      3,
                      [](auto& s) {
                          s.sourceT = 2;
                          // The preset keeps a single digit before the exponent, so 0.01 is shown
                          // as 1.E-02.
                          s.presetT = 0.01f;
                      },
                      {"Source = Trigger", "T Set = ", " 1.E-02"}},
        ValueLineCase{"ScanPointsInFixedForm",
                      kModeScreen,
                      4,
                      [](auto& s) { s.scanPointsReal = 250; },
                      {"N Periods = ", "    250."}},
        ValueLineCase{"ScanEnd",
                      kModeScreen,
                      5,
                      [](auto& s) {
                          s.scanEndAction = 1;
                          s.dwellTime = 0.5f;
                      },
                      {"At End: Start", "Dwell = ", " 5.E-01"}},
        ValueLineCase{"ExternalDwell",
                      kModeScreen,
                      5,
                      [](auto& s) { s.dwellTime = 0; },
                      {"At End: Stop", "Dwell = ", " 0.E+00", "EXTERNAL"}},
        ValueLineCase{"AnalogOutput",
                      kModeScreen,
                      6,
                      [](auto& s) {
                          s.analogSource = 2;
                          s.analogRange = 3;
                      },
                      {"Source = A-B", "oo765oooo"}},
        ValueLineCase{"AnalogRangeOutsideItsList",
                      kModeScreen,
                      6,
                      [](auto& s) { s.analogRange = 8; },
                      {"Source = A"}},
        ValueLineCase{"Display",
                      kModeScreen,
                      7,
                      [](auto& s) { s.displayMode = 1; },
                      {"Display Mode = ", "Hold"}},
        ValueLineCase{"TriggerInShortGeneralForm",
                      kLevelsScreen,
                      0,
                      [](auto& s) {
                          s.triggerSlope = 1;
                          // The general form writes the number plainly with four blanks behind it,
                          // the room an exponent would take: 2.5 fills nine characters.
                          s.triggerLevel = 2.5f;
                      },
                      {"Slope = -", "Level = ", "  2.5    "}},
        ValueLineCase{"FixedDiscriminatorHasNoStep",
                      kLevelsScreen,
                      1,
                      [](auto& s) {
                          s.discLevel[kDiscA] = 0.15f;
                          // A step that is not zero proves that the mode, not the value, decides
                          // whether the step is shown.
                          s.discStep[kDiscA] = 1;
                      },
                      {"Slope = +", "Fixed", "Level= ", "  .150    "}},
        ValueLineCase{"ScanningDiscriminatorShowsItsStep",
                      kLevelsScreen,
                      3,
                      [](auto& s) {
                          s.discSlope[kDiscT] = 1;
                          s.discMode[kDiscT] = 1;
                          s.discLevel[kDiscT] = 1.5f;
                          // This form has three significant digits. 1.5 fits as 1.50, but 1000 has
                          // four digits before the point and so changes to the exponent form.
                          s.discStep[kDiscT] = 1000;
                      },
                      {"Slope = -", "Scanning", "Level= ", "  1.50    ", "Inc = ", " 1.000E+03"}},
        ValueLineCase{"ScanningPort",
                      kLevelsScreen,
                      4,
                      [](auto& s) {
                          s.portMode[0] = 1;
                          // 12.34 loses its last digit in the three-digit form and shows as 12.3,
                          // while the stored level is left as it is.
                          s.portLevel[0] = 12.34f;
                          s.portStep[0] = -0.15f;
                      },
                      {"Scanning", "Level= ", "  12.3    ", "Inc = ", " -.150    "}},
        ValueLineCase{"FixedPort",
                      kLevelsScreen,
                      5,
                      [](auto& s) { s.portLevel[1] = 1.5f; },
                      {"Fixed", "Level= ", "  1.50    "}},
        ValueLineCase{"ContinuousGate",
                      kGatesScreen,
                      0,
                      [](auto& s) { s.gateDelay[0] = 1; },
                      {"Mode = ", "CW"}},
        ValueLineCase{"FixedGate",
                      kGatesScreen,
                      1,
                      [](auto& s) {
                          // Gate modes count differently from those of discriminators and ports: 0
                          // is CW, 1 is Fixed and 2 is Scanning, whereas in the other lists Fixed
                          // is 0 and Scanning is 1.
                          s.gateMode[kGateB] = 1;
                          s.gateDelay[kGateB] = 0.5f;
                          s.gateWidth[kGateB] = 2.5f;
                      },
                      {"Mode = ", "Fixed", "Delay= ", "  .50    ", "Width= ", "  2.5    "}},
        ValueLineCase{"ScanningGate",
                      kGatesScreen,
                      0,
                      [](auto& s) {
                          s.gateMode[kGateA] = 2;
                          s.gateDelay[kGateA] = 1e-6f;
                          s.gateWidth[kGateA] = 0.5f;
                          // Gate numbers have two significant digits in plain form, so 150 is
                          // already too large and appears as 1.50E+02. The delay of 1e-6 is too
                          // small for the plain form and takes an exponent as well.
                          s.gateDelayStep[kGateA] = 150;
                      },
                      {"Mode = ", "Scanning", "Initial ", "Delay= ", " 1.00E-06",
                       "Width= ", "  .50    ", "Inc= ", " 1.50E+02"}}),
    [](const auto& info) { return info.param.name; });

// Gaps and entry columns: each number can be typed over right after its label.
TEST_F(SetupScreensTest, NumbersOpenTheirEntryColumnsRightAfterTheirLabels) {
    p.settings.sourceB = 1;
    auto drawn = Drawn(kModeScreen, 2);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].x, 5);
    // "Source = Input 2" has 16 characters, so the label starts at 5 + 144 + 20 = 169 and the
    // number at 169 + 72 = 241, which is also the column stored for the entry.
    EXPECT_EQ(drawn[1].x, 5 + 16 * kCell + 20) << "a gap of 20 after the option";
    EXPECT_EQ(drawn[2].x, drawn[1].x + 8 * kCell);
    EXPECT_EQ(p.setup.entryColumns[0], drawn[2].x);

    p.settings.gateMode[kGateA] = 2;
    drawn = Drawn(kGatesScreen, 0);
    // Scanning gives the mode label and its value, "Initial ", then three pairs of label and
    // number. The numbers are therefore at indexes 4, 6 and 8, the ones compared with the entry
    // columns below.
    ASSERT_EQ(drawn.size(), 9u);
    EXPECT_EQ(drawn[2].x, 5 + 15 * kCell + 10) << "a gap of 10 after the mode";
    EXPECT_EQ(drawn[5].x, drawn[4].x + 9 * kCell + 8) << "a gap of 8 between the numbers";
    const auto& columns = p.setup.entryColumns;
    EXPECT_EQ((std::array<int, 3>{columns[0], columns[1], columns[2]}),
              (std::array<int, 3>{drawn[4].x, drawn[6].x, drawn[8].x}));
}

TEST_F(SetupScreensTest, ScanningIsShownInInverseAndEveryOtherTextNormally) {
    p.settings.portMode[0] = 1;
    auto drawn = Drawn(kLevelsScreen, 4);
    EXPECT_TRUE(InverseAt(drawn[0].x)) << drawn[0].text;
    EXPECT_FALSE(InverseAt(drawn[1].x)) << drawn[1].text;
    // Drawing the same place again in Fixed mode shows that the inverse look does not stay behind
    // from the previous line.
    p.settings.portMode[0] = 0;
    drawn = Drawn(kLevelsScreen, 4);
    EXPECT_FALSE(InverseAt(drawn[0].x)) << drawn[0].text;
    p.settings.gateMode[kGateB] = 2;
    drawn = Drawn(kGatesScreen, 1);
    EXPECT_TRUE(InverseAt(drawn[1].x)) << drawn[1].text;
    // Inverse text needs another text mode for a moment. If it were not set back, whatever is
    // drawn next would come out in the wrong mode.
    EXPECT_EQ(lp.gfx.state.textMode, kModeReplace);
}

// The external dwell's name covers the number, starting where the number starts.
TEST_F(SetupScreensTest, ExternalIsDrawnAtTheDwellsEntryColumn) {
    // Nothing is set beforehand: the fixture starts with a dwell of 0, which is what makes the
    // fourth text appear.
    const auto drawn = Drawn(kModeScreen, 5);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[3].x, drawn[2].x);
    EXPECT_EQ(drawn[3].y, 13);
}

// ---- Editing ----

TEST_F(SetupScreensTest, AChoiceAndANumberReachTheCounterAsSetAndVerifyExchanges) {
    // The preset of counter B is asked for only in this mode; the next test shows the row ending
    // after the list without it.
    p.settings.countMode = 3;
    Down(2);  // "Counter B"
    Enter();
    Down();  // "Source = Input 2"
    Enter();
    Type("12.34");
    Esc();
    SetupScreen(p, kModeScreen);
    // Each setting goes out as four pieces: the mnemonic and its value, then the mnemonic again
    // with a bare "\r" to read it back. The list choice is exchanged before the number is asked
    // for, so CI1 comes before CP1.
    EXPECT_EQ(lp.link.sent,
              (Pieces{"CI1", ",   2\r", "CI1", "\r", "CP1", ",   .123E+02\r", "CP1", "\r"}));
    EXPECT_EQ(p.settings.sourceB, 1) << "the wire value 2 is list index 1";
    // Three significant digits go out, so 12.34 is sent as .123E+02 and the setting ends up as
    // 12.3, the value the counter holds and not the one typed.
    EXPECT_FLOAT_EQ(p.settings.presetB, 12.3f);
    EXPECT_EQ(host.beeps, 2) << "one before the entry, one for the rounded preset";
    // The value line shows one digit only: 12.3 reads as 1.E+01 although the setting keeps all
    // three digits.
    EXPECT_EQ(LastValueLine(), (Texts{"Source = Input 2", "B Set = ", " 1.E+01"}));
}

TEST_F(SetupScreensTest, CounterBAsksForItsPresetOnlyInCountModeThree) {
    Down(2);
    Enter();
    Enter();  // "Source = Input 1"
    Esc();
    SetupScreen(p, kModeScreen);
    EXPECT_EQ(lp.link.sent, (Pieces{"CI1", ",   1\r", "CI1", "\r"}));
    EXPECT_EQ(host.beeps, 0) << "no number entry";
}

TEST_F(SetupScreensTest, CounterTMapsTriggerToItsWireValueAndAsksForThePreset) {
    Down(3);  // "T Counter"
    Enter();
    Down(2);  // "Source = Trigger"
    Enter();
    // No count mode is set here, so unlike counter B this row asks for its preset outside mode 3
    // too. The number goes out with its digits after the point: 1e4 becomes .100E+05.
    Type("1e4");
    Esc();
    SetupScreen(p, kModeScreen);
    EXPECT_EQ(lp.link.sent,
              (Pieces{"CI2", ",   3\r", "CI2", "\r", "CP2", ",   .100E+05\r", "CP2", "\r"}));
    // List index 2 and wire value 3 differ by one, so the number sent must not be stored directly.
    EXPECT_EQ(p.settings.sourceT, 2);
    EXPECT_EQ(p.settings.presetT, 1e4f);
}

// The scan points row shows its value line before the entry, and sends the points as an integer.
TEST_F(SetupScreensTest, ScanPointsShowTheValueLineThenTakeTheNumber) {
    // The number of points is held twice, as the real that the value line shows and as the integer
    // that is sent. Both start at 100 here so that they agree before the edit.
    p.settings.scanPointsReal = 100;
    p.settings.scanPoints = 100;
    Down(4);
    Enter();
    Type("1");
    Esc();
    SetupScreen(p, kModeScreen);
    // NP has no channel digit, so its value follows without a comma, right-aligned in four
    // characters.
    EXPECT_EQ(lp.link.sent, (Pieces{"NP", "   1\r", "NP", "\r"}));
    EXPECT_EQ(p.settings.scanPoints, 1);
    EXPECT_EQ(p.scan.pointsPerScan, 1) << "no acquisition holds the points";
    EXPECT_EQ(Count("N Periods = "), 3) << "on the move, before the entry, after it";
    EXPECT_EQ(LastValueLine(), (Texts{"N Periods = ", "      1."}));
}

TEST_F(SetupScreensTest, ScanEndHintsAtTheExternalDwellOnlyWhenTheDwellIsNotZero) {
    const std::string hint = "    (Enter 0 for External Dwell)";
    // The first pass starts from a dwell that is not 0, so the hint is drawn. Typing 0 then makes
    // the second pass run without it, which leaves the count at 1.
    p.settings.dwellTime = 0.5f;
    Down(5);
    Enter();
    Enter();  // "At End: Stop"
    Type("0");
    Enter();  // again, now with the dwell at 0
    Enter();
    Esc();  // no number this time
    Esc();
    SetupScreen(p, kModeScreen);
    EXPECT_EQ(Count(hint), 1);
    EXPECT_EQ(p.settings.dwellTime, 0.0f);
    EXPECT_EQ(LastValueLine(), (Texts{"At End: Stop", "Dwell = ", " 0.E+00", "EXTERNAL"}));
    // Three exchanges of four pieces each. Leaving the second number entry with Esc sends no DT,
    // yet the NE chosen just before it has already gone out.
    EXPECT_EQ(lp.link.sent.size(), 3u * 4u) << "NE, DT, NE again, and nothing for the Esc";
}

TEST_F(SetupScreensTest, AFixedDiscriminatorSkipsTheStepEntry) {
    // Starting from Scanning makes Home necessary to reach Fixed, so the test proves that the
    // newly chosen mode, not the earlier one, decides about the step.
    p.settings.discMode[kDiscA] = 1;
    Down();  // "Disc A"
    Enter();
    Enter();  // "Slope = +"
    Key(kScanHome);
    Enter();  // "Fixed"
    Type(".15");
    Esc();
    SetupScreen(p, kLevelsScreen);
    // The row works through slope, mode and level in this order, each confirmed before the next is
    // asked. DY0 is missing because a fixed level has no step.
    EXPECT_EQ(lp.link.sent, (Pieces{"DS0", ",   0\r", "DS0", "\r", "DM0", ",   0\r", "DM0", "\r",
                                    "DL0", ",   .150E+00\r", "DL0", "\r"}));
    EXPECT_EQ(host.beeps, 1) << "one entry only";
    EXPECT_EQ(LastValueLine(), (Texts{"Slope = +", "Fixed", "Level= ", "  .150    "}));
}

TEST_F(SetupScreensTest, AScanningPortTakesItsLevelAndItsStep) {
    Down(4);  // "Port 1"
    Enter();
    Down();  // "Scanning"
    Enter();
    Type("2");
    Type("-0.5");
    Esc();
    SetupScreen(p, kLevelsScreen);
    // Port mnemonics count from 1 while the settings arrays count from 0: "Port 1" is PM1 on the
    // wire and portMode[0] in the program. Discriminators and gates count from 0 in both.
    EXPECT_EQ(lp.link.sent, (Pieces{"PM1", ",   1\r", "PM1", "\r", "PL1", ",   .200E+01\r", "PL1",
                                    "\r", "PY1", ",  -.500E+00\r", "PY1", "\r"}));
    EXPECT_EQ(host.beeps, 2);
}

TEST_F(SetupScreensTest, AContinuousGateEndsTheRowAfterTheList) {
    p.settings.gateMode[kGateA] = 1;
    Enter();       // "A Gate"
    // The list opens at the current choice, which was set to 1, so one step up reaches CW.
    Key(kScanUp);  // from "Fixed" to "CW"
    Enter();
    Esc();
    SetupScreen(p, kGatesScreen);
    EXPECT_EQ(lp.link.sent, (Pieces{"GM0", ",   0\r", "GM0", "\r"}));
    EXPECT_EQ(host.beeps, 0);
    EXPECT_EQ(LastValueLine(), (Texts{"Mode = ", "CW"}));
}

TEST_F(SetupScreensTest, AScanningGateTakesDelayWidthAndStep) {
    Down();  // "B Gate"
    Enter();
    Down(2);  // "Scanning"
    Enter();
    Type("1e-6");
    // The bare Enter still moves on to the step. No GW1 exchange follows, but the entry has
    // beeped, which is why three beeps go with only two numbers sent.
    Type("");  // nothing typed: the width stays
    Type("2e-7");
    Esc();
    SetupScreen(p, kGatesScreen);
    EXPECT_EQ(lp.link.sent, (Pieces{"GM1", ",   2\r", "GM1", "\r", "GD1", ",   .100E-05\r", "GD1",
                                    "\r", "GY1", ",   .200E-06\r", "GY1", "\r"}));
    EXPECT_EQ(host.beeps, 3) << "a beep before each of the three entries";
}

TEST_F(SetupScreensTest, EscInTheSlopeListSkipsTheModeListAndBothNumbers) {
    const InstrumentSettings before = p.settings;
    Down(2);  // "Disc B"
    Enter();
    // Moves the bar to the other slope before Esc, so the test would fail if leaving the list took
    // over the highlighted choice.
    Down();
    Esc();
    Esc();
    SetupScreen(p, kLevelsScreen);
    EXPECT_TRUE(lp.link.sent.empty());
    EXPECT_EQ(host.beeps, 0);
    InstrumentSettings after = p.settings;
    // Opening a row records where the user is, even if the edit is given up. These three fields
    // are put back so that the comparison covers just the instrument's own settings.
    after.setupScreen = before.setupScreen;
    after.setupRow = before.setupRow;
    after.listSelector = before.listSelector;
    EXPECT_EQ(after, before);
}

TEST_F(SetupScreensTest, EscInANumberEndsTheRowAndLeavesTheFollowingFieldsAlone) {
    p.settings.gateMode[kGateA] = 1;
    p.settings.gateWidth[kGateA] = 3;
    Enter();
    Enter();  // "Fixed" again
    Esc();    // at the delay
    Esc();
    SetupScreen(p, kGatesScreen);
    // The mode was confirmed with Enter before the delay was asked for, so its exchange stands.
    // Esc stops what follows but does not undo what was already sent.
    EXPECT_EQ(lp.link.sent, (Pieces{"GM0", ",   1\r", "GM0", "\r"}));
    EXPECT_EQ(host.beeps, 1) << "the width is not asked for";
    EXPECT_EQ(p.settings.gateWidth[kGateA], 3.0f);
}

// Demonstration mode reads counter B's input as -1; its list opens at the first entry.
TEST_F(SetupScreensTest, AnOptionOutsideItsListOpensTheListAtTheFirstEntry) {
    p.settings.sourceB = -1;
    Down(2);
    Enter();
    Enter();
    Esc();
    SetupScreen(p, kModeScreen);
    // With the bar on the first entry, Enter picks Input 1, which goes out as wire value 1 and is
    // stored as index 0.
    EXPECT_EQ(lp.link.sent, (Pieces{"CI1", ",   1\r", "CI1", "\r"}));
    EXPECT_EQ(p.settings.sourceB, 0);
}

// Both lists of a row open at the same place beside it, which moves with the row.
TEST_F(SetupScreensTest, BothListsOfARowOpenBesideIt) {
    Down(6);  // "D/A", row 6
    Enter();
    Enter();
    Enter();
    Esc();
    SetupScreen(p, kModeScreen);
    // Where a list entry was drawn: below the prompt line.
    const auto at = [&](const std::string& text) {
        for (const auto& s : host.strings) {
            // The value line draws the same "Source = A" on the prompt line, so that baseline must
            // be left out to find the list entry. A text that is not found gives a zero point,
            // which fails the comparison.
            if (s.text == text && s.y != 13) {
                return GfxPoint{static_cast<int16_t>(s.x), static_cast<int16_t>(s.y)};
            }
        }
        return GfxPoint{};
    };
    // The row's highlight starts at (112, 56 + 10 + 15 * 6); the list 100 right and 30 below.
    const GfxPoint first{112 + 100 + 12, 56 + 10 + 90 + 30 + 21};
    EXPECT_EQ(at("Source = A"), first);
    EXPECT_EQ(at("Range = LOG"), first);
    EXPECT_EQ(p.boxes.stack.nextSlot, 1) << "every box closed again";
}

// ---- The screens and their menu ----

TEST_F(SetupScreensTest, TheBoxOpensFromTheScreensKeyWithItsRowLabels) {
    Esc();
    SetupScreen(p, kLevelsScreen);
    const auto label = std::ranges::find(host.strings, "Trigger"s, &FakeHost::DrawnString::text);
    // Stops the test here when the label is missing, because the next lines dereference the
    // iterator.
    ASSERT_NE(label, host.strings.end());
    EXPECT_EQ(label->x, 100 + 12);
    EXPECT_EQ(label->y, 56 + 21);
    EXPECT_EQ(Count("Port 2"), 1);
    // The highlight rectangle is left where the closing box ended, so it can still be checked
    // after the screen has returned.
    const GfxRect closedInto = p.boxes.highlight;
    EXPECT_EQ(closedInto, KeyLabelRect(p, 2)) << "closed back into the F2 label";
    EXPECT_EQ(p.settings.setupScreen, kLevelsScreen);
}

TEST_F(SetupScreensTest, UpOnTheFirstRowHighlightsTheLast) {
    Key(kScanUp);
    Esc();
    SetupScreen(p, kModeScreen);
    // The Mode screen has rows 0 to 7, so going up from 0 wraps to 7.
    EXPECT_EQ(p.setup.highlightedRow, 7);
    EXPECT_EQ(LastValueLine(), (Texts{"Display Mode = ", "Continuous"}));
}

TEST_F(SetupScreensTest, TheHighlightedRowIsSharedAndRestartsBeyondTheScreensLastRow) {
    Down(6);
    Esc();
    SetupScreen(p, kModeScreen);
    EXPECT_EQ(p.setup.highlightedRow, 6);
    Esc();
    SetupScreen(p, kGatesScreen);
    // Row 6 exists on the Mode screen but not on the Gates screen, so the highlight goes back to 0
    // and not to the nearest row. Without this the screen would open on a row it does not have.
    EXPECT_EQ(p.setup.highlightedRow, 0);
    EXPECT_EQ(LastValueLine(), (Texts{"Mode = ", "CW"}));
    Down();
    Esc();
    SetupScreen(p, kLevelsScreen);
    EXPECT_EQ(p.setup.highlightedRow, 1) << "row 1 of the Gates screen is row 1 here too";
}

TEST_F(SetupScreensTest, EnterKeepsTheEditedRowInTheRecord) {
    Down(3);
    Enter();
    Esc();  // leaves the list
    Esc();
    SetupScreen(p, kModeScreen);
    EXPECT_EQ(p.settings.setupScreen, kModeScreen);
    // The row is recorded when Enter opens it, not when an edit is completed, so leaving the list
    // at once with Esc still keeps it.
    EXPECT_EQ(p.settings.setupRow, 3);
    EXPECT_EQ(p.settings.listSelector, 1);
}

TEST_F(SetupScreensTest, TheMenuDrawsItselfAgainOnOtherKeysAndAfterAScreen) {
    const std::string prompt = "F1: Mode  F2: Lvls  F3: Gates";
    host.PushText("x");
    Key(FunctionKeyScan(4));
    Key(FunctionKeyScan(3));
    Esc();  // leaves the Gates screen
    Esc();
    SetupScreensMenu(p);
    // One prompt on opening, one after "x", one after F4, which opens nothing, and one after
    // coming back from the Gates screen. The last Esc leaves the menu without another.
    EXPECT_EQ(Count(prompt), 4);
    EXPECT_EQ(Count("A Gate"), 1);
    // An empty queue shows that the menu itself used the last Esc and did not return early.
    EXPECT_TRUE(host.keys.empty());
}

}  // namespace
