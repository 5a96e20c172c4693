/*
 * Exercises the exchange of settings between the program's record and a counter, using a recording
 * link in place of real hardware. A test scripts the counter's replies, either as a list or as an
 * answer function, runs an exchange function, then compares the pieces sent, the record and the
 * beeps. A set sends mnemonic, value, mnemonic and carriage return; the answer to that closing
 * query replaces the stored value, and a difference from the value asked for costs a beep.
 * CounterAnswer and CounterRecord describe the same counter state as wire text and as record
 * fields, so they must be changed together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/command_channel.h"
#include "settings/records/command_tables.h"
#include "settings/settings_exchange.h"
#include "tests/support/recording_transport.h"

using namespace std::string_literals;

namespace {

using Pieces = std::vector<std::string>;

// A counter that accepts every value: it answers a set-and-verify with the value it was sent
// (the last 11 characters before the first carriage return for exponent texts, else the last 4).
std::string ConfirmValue(std::string_view command) {
    // The command holds the set and the query that follows it, so the cut at the first carriage
    // return leaves only the set: "CM   3\rCM\r" becomes "CM   3", whose last four characters are
    // the value.
    const std::string_view line = command.substr(0, command.find('\r'));
    // An exponent text ends in four characters such as "E-01", so the E stands fourth from the
    // end. The length test comes first so that a short line is not indexed before its start.
    const bool exponent = line.size() >= 11 && line[line.size() - 4] == 'E';
    // A line shorter than four characters would make the start position wrap around and substr
    // throw, so this answer function suits set-and-verify commands and not bare queries such as
    // "SS0\r".
    return std::string(line.substr(line.size() - (exponent ? 11 : 4))) + "\r";
}

// An entry's position, counted from 1, is the command number used in the integer cases: 5 is NP,
// 11 is DS0 and 20 is GM1. The full read and the full send are expected in this same order, so
// moving an entry affects both tests.
const std::vector<std::string> kIntegerMnemonics{"CM",  "CI0", "CI1", "CI2", "NP",  "NE",  "AS",
                                                 "AM",  "SD",  "TS",  "DS0", "DS1", "DS2", "DM0",
                                                 "DM1", "DM2", "PM1", "PM2", "GM0", "GM1"};
// Real settings have their own numbering from 1, so command 1 is CP1 here but CM among the
// integers. In a full read or send they follow the twenty integer settings.
const std::vector<std::string> kRealMnemonics{"CP1", "CP2", "DT",  "TL",  "DY0", "DY1", "DY2",
                                              "DL0", "DL1", "DL2", "PY1", "PY2", "PL1", "PL2",
                                              "GD0", "GD1", "GW0", "GW1", "GY0", "GY1"};

// One set-and-verify: the value put in the record beforehand, the scripted reply, the four pieces
// expected on the link, and the value and beep count left afterwards.
struct IntegerSetCase {
    int command;
    int16_t value;
    std::string reply;
    Pieces pieces;
    int16_t stored;
    int beeps;
};

// The value is right-aligned in four characters, with a comma in front when the mnemonic ends in a
// digit. 12345 and -1000 need five characters and go out as four asterisks, yet the counter's
// answer is still adopted. In the "    123" case the first six characters are four blanks and
// "12", so 12 is stored; it differs from the 2 sent and beeps.
TEST(SettingsExchangeSetInteger, SendsTheWorkTextAndAdoptsTheSixWideAnswer) {
    const std::vector<IntegerSetCase> cases{
        {1, 3, "3\r", {"CM", "   3\r", "CM", "\r"}, 3, 0},
        {11, -1, "-1\r", {"DS0", ",  -1\r", "DS0", "\r"}, -1, 0},
        {1, 12345, "9999\r", {"CM", "****\r", "CM", "\r"}, 9999, 1},
        {5, -1000, "2\r", {"NP", "****\r", "NP", "\r"}, 2, 1},
        {20, 2, "    123\r", {"GM1", ",   2\r", "GM1", "\r"}, 12, 1},  // six characters read
        {6, 1, "ERR\r", {"NE", "   1\r", "NE", "\r"}, 1, 1},           // not a number: kept
    };
    for (const IntegerSetCase& c : cases) {
        LinkedProgram t;
        t.link.replies = {c.reply};
        // The setter takes no value argument: it sends what the record already holds, so the field
        // has to be filled before the call.
        IntegerCommandAt(c.command).field(t.p.settings) = c.value;
        SetIntegerSetting(t.p, c.command);
        EXPECT_EQ(t.link.sent, c.pieces) << "command " << c.command;
        EXPECT_EQ(IntegerCommandAt(c.command).field(t.p.settings), c.stored);
        EXPECT_EQ(t.host.beeps, c.beeps) << "command " << c.command;
    }
}

// The status query has a command number but no field to store into, so both entry points must
// throw before anything reaches the link.
TEST(SettingsExchangeSetInteger, TheStatusQueryIsNoSetting) {
    LinkedProgram t;
    EXPECT_THROW(SetIntegerSetting(t.p, kSettingsStatusCommand), std::logic_error);
    EXPECT_THROW(ChooseSetting(t.p, kSettingsStatusCommand, 1), std::logic_error);
    EXPECT_TRUE(t.link.sent.empty());
}

struct RealSetCase {
    int command;
    float value;
    std::string reply;
    Pieces pieces;
    float stored;
    int beeps;
};

// Values go out with three digits in eleven characters, so 12.34 becomes .123E+02 and the answer
// 12.3 no longer equals the stored number, which beeps. An empty answer reads as zero and is
// adopted, while "ERR" leaves the 5.0 in place; both beep. The long padded answer is cut before
// its last digit, giving 1.0 instead of 1.5.
TEST(SettingsExchangeSetReal, SendsThreeDigitsInExponentFormAndAdoptsTheAnswer) {
    // The nearest float above 0.1 prints as .100E+00 just as 0.1 does, so the answer .1 differs
    // from the record in the last bit only. The expected beep shows that the comparison has no
    // tolerance.
    const float justAboveTenth = std::nextafter(0.1f, 1.0f);
    const std::vector<RealSetCase> cases{
        {8, -0.05f, "-.500E-01\r", {"DL0", ",  -.500E-01\r", "DL0", "\r"}, -0.05f, 0},
        {3, 0.01f, ".01\r", {"DT", "   .100E-01\r", "DT", "\r"}, 0.01f, 0},
        {1, 12.34f, "12.3\r", {"CP1", ",   .123E+02\r", "CP1", "\r"}, 12.3f, 1},
        {3, 1000.0f, "1000\r", {"DT", "   .100E+04\r", "DT", "\r"}, 1000.0f, 0},
        {4, -0.025f, "-.025\r", {"TL", "  -.250E-01\r", "TL", "\r"}, -0.025f, 0},
        {17, justAboveTenth, ".1\r", {"GW0", ",   .100E+00\r", "GW0", "\r"}, 0.1f, 1},
        {13, 2.0f, "            1.5\r", {"PL1", ",   .200E+01\r", "PL1", "\r"}, 1.0f, 1},
        {4, 0.0f, "-0\r", {"TL", "   .000E+00\r", "TL", "\r"}, -0.0f, 1},  // the sign bit differs
        {2, 5.0f, "\r", {"CP2", ",   .500E+01\r", "CP2", "\r"}, 0.0f, 1},
        {2, 5.0f, "ERR\r", {"CP2", ",   .500E+01\r", "CP2", "\r"}, 5.0f, 1},
    };
    for (const RealSetCase& c : cases) {
        LinkedProgram t;
        t.link.replies = {c.reply};
        RealCommandAt(c.command).field(t.p.settings) = c.value;
        SetRealSetting(t.p, c.command);
        EXPECT_EQ(t.link.sent, c.pieces) << "command " << c.command;
        const float stored = RealCommandAt(c.command).field(t.p.settings);
        EXPECT_EQ(stored, c.stored) << "command " << c.command;
        // Negative and positive zero compare equal, so the equality check above cannot tell
        // whether the sign of the answer "-0" was kept.
        EXPECT_EQ(std::signbit(stored), std::signbit(c.stored)) << "command " << c.command;
        EXPECT_EQ(t.host.beeps, c.beeps) << "command " << c.command;
    }
}

// A choice made by list index, with the value piece it must produce and the index the record must
// hold once the counter has confirmed it.
struct ChoiceCase {
    int command;
    int16_t index;
    std::string valuePiece;
    int16_t stored;
};

// Counter B's wire code is its index plus one. Counter T's index 0 stays 0 while 1 and 2 become 2
// and 3, so wire code 1 is not used for T. The confirmed code is mapped back before it is stored,
// which is why the stored value equals the index chosen.
TEST(SettingsExchangeChoose, MapsTheSourceListsToTheWireAndBack) {
    const std::vector<ChoiceCase> cases{
        {kSourceBCommand, 1, ",   2\r", 1},  // Input 2
        {kSourceBCommand, 0, ",   1\r", 0},  // Input 1
        {kSourceTCommand, 2, ",   3\r", 2},  // Trigger
        {kSourceTCommand, 1, ",   2\r", 1},  // Input 2
        {kSourceTCommand, 0, ",   0\r", 0},  // 10 MHz
        {2, 1, ",   1\r", 1},                // counter A needs no mapping
        {1, 3, "   3\r", 3},
    };
    for (const ChoiceCase& c : cases) {
        LinkedProgram t;
        // Echoing the value sent makes each choice succeed, so a beep here would mean that a wire
        // code had been compared with an unmapped list index.
        t.link.answer = ConfirmValue;
        ChooseSetting(t.p, c.command, c.index);
        const std::string mnemonic(IntegerCommandAt(c.command).mnemonic);
        EXPECT_EQ(t.link.sent, (Pieces{mnemonic, c.valuePiece, mnemonic, "\r"}));
        EXPECT_EQ(IntegerCommandAt(c.command).field(t.p.settings), c.stored) << mnemonic;
        EXPECT_EQ(t.host.beeps, 0) << mnemonic;
    }
}

TEST(SettingsExchangeChoose, CounterBToInputTwoSendsCommaBlanksAndTheWireCode) {
    LinkedProgram t;
    t.link.replies = {"2\r"};
    ChooseSetting(t.p, kSourceBCommand, 1);
    EXPECT_EQ(t.link.sent, (Pieces{"CI1", ",   2\r", "CI1", "\r"}));
    EXPECT_EQ(t.p.settings.sourceB, 1);
}

// Index 2 goes out as wire code 3 and the counter answers 2. That answer has to pass through the
// reverse mapping to become index 1; storing it raw would leave 2, the refused choice, in the
// record.
TEST(SettingsExchangeChoose, ARefusedSourceIsAdoptedAsAListIndex) {
    LinkedProgram t;
    t.link.replies = {"2\r"};  // Trigger asked, Input 2 kept
    ChooseSetting(t.p, kSourceTCommand, 2);
    EXPECT_EQ(t.p.settings.sourceT, 1);
    EXPECT_EQ(t.host.beeps, 1);
}

struct SourceMapCase {
    int16_t sourceB, sourceT;  // list indexes
    int16_t wireB, wireT;
};

// The last row covers index -1 for counter B, which maps to wire code 0 and back again. A full
// read in demonstration mode produces this value, so the mapping must carry it both ways without
// loss.
TEST(SettingsExchangeSources, MapBetweenListIndexesAndWireCodes) {
    const std::vector<SourceMapCase> cases{{0, 0, 1, 0}, {1, 1, 2, 2}, {1, 2, 2, 3}, {-1, 0, 0, 0}};
    for (const SourceMapCase& c : cases) {
        InstrumentSettings s;
        s.sourceB = c.sourceB;
        s.sourceT = c.sourceT;
        MapSourcesToWire(s);
        EXPECT_EQ(s.sourceB, c.wireB);
        EXPECT_EQ(s.sourceT, c.wireT);
        MapSourcesFromWire(s);
        EXPECT_EQ(s.sourceB, c.sourceB);
        EXPECT_EQ(s.sourceT, c.sourceT);
    }
}

// Answers for every query of a full read, and the record they must produce.
std::string CounterAnswer(std::string_view command) {
    // The keys end in a carriage return because the link hands over the mnemonic and the "\r"
    // piece joined together. The transparent comparator allows the lookup by string_view without
    // building a string.
    static const std::map<std::string, std::string, std::less<>> answers{
        {"CM\r", "3\r"},    {"CI0\r", "1\r"},   {"CI1\r", "2\r"},  {"CI2\r", "3\r"},
        {"NP\r", "250\r"},  {"NE\r", "1\r"},    {"AS\r", "2\r"},   {"AM\r", "5\r"},
        {"SD\r", "1\r"},    {"TS\r", "1\r"},    {"DS0\r", "1\r"},  {"DS1\r", "0\r"},
        {"DS2\r", "1\r"},   {"DM0\r", "0\r"},   {"DM1\r", "1\r"},  {"DM2\r", "1\r"},
        {"PM1\r", "1\r"},   {"PM2\r", "0\r"},   {"GM0\r", "2\r"},  {"GM1\r", "1\r"},
        {"CP1\r", "1.5\r"}, {"CP2\r", "2.5\r"}, {"DT\r", ".01\r"}, {"TL\r", "-.25\r"},
        {"DY0\r", "0.5\r"}, {"DY1\r", "-1\r"},  {"DY2\r", "2\r"},  {"DL0\r", "-.05\r"},
        {"DL1\r", ".1\r"},  {"DL2\r", "3\r"},   {"PY1\r", "4\r"},  {"PY2\r", "5\r"},
        {"PL1\r", "6\r"},   {"PL2\r", "7\r"},   {"GD0\r", "8\r"},  {"GD1\r", "9\r"},
        {"GW0\r", "10\r"},  {"GW1\r", "11\r"},  {"GY0\r", "12\r"}, {"GY1\r", "1E3\r"},
        {"SS0\r", "0\r"},
    };
    const auto found = answers.find(command);
    // An unlisted command gets an answer that is not a number, so a mistyped mnemonic shows up as
    // a wrong record.
    return found == answers.end() ? "ERR\r" : found->second;
}

// The record that CounterAnswer must lead to. The two mapped sources differ from their wire text:
// CI1 answers 2 and is held as index 1, CI2 answers 3 and is held as index 2.
InstrumentSettings CounterRecord() {
    InstrumentSettings s;
    s.countMode = 3;
    s.sourceA = 1;
    s.sourceB = 1;  // Input 2
    s.sourceT = 2;  // Trigger
    s.scanPoints = 250;
    // No query returns this field; a full read derives it from the NP answer, so it has to match
    // scanPoints.
    s.scanPointsReal = 250.0f;
    s.scanEndAction = 1;
    s.analogSource = 2;
    s.analogRange = 5;
    s.displayMode = 1;
    s.triggerSlope = 1;
    s.discSlope = {1, 0, 1};
    s.discMode = {0, 1, 1};
    s.portMode = {1, 0};
    s.gateMode = {2, 1};
    s.presetB = 1.5f;
    s.presetT = 2.5f;
    s.dwellTime = 0.01f;
    s.triggerLevel = -0.25f;
    s.discStep = {0.5f, -1.0f, 2.0f};
    s.discLevel = {-0.05f, 0.1f, 3.0f};
    s.portStep = {4.0f, 5.0f};
    s.portLevel = {6.0f, 7.0f};
    s.gateDelay = {8.0f, 9.0f};
    s.gateWidth = {10.0f, 11.0f};
    s.gateDelayStep = {12.0f, 1000.0f};
    return s;
}

// A plain query is two pieces, the mnemonic and a carriage return, unlike the four pieces of a
// set-and-verify.
Pieces QueriesOf(const std::vector<std::string>& mnemonics) {
    Pieces pieces;
    for (const std::string& m : mnemonics) {
        pieces.push_back(m);
        pieces.push_back("\r");
    }
    return pieces;
}

TEST(SettingsExchangeReadAll, QueriesEverySettingInTableOrder) {
    LinkedProgram t;
    t.link.answer = CounterAnswer;
    // These three values are set before the read so that the comparison below can show they
    // survive it.
    t.p.settings.setupScreen = 2;
    t.p.settings.setupRow = 4;
    t.p.settings.listSelector = 1;
    ReadAllSettings(t.p);

    Pieces expected = QueriesOf(kIntegerMnemonics);
    const Pieces reals = QueriesOf(kRealMnemonics);
    expected.insert(expected.end(), reals.begin(), reals.end());
    EXPECT_EQ(t.link.sent, expected);

    InstrumentSettings record = CounterRecord();
    record.setupScreen = 2;  // the screen's own words are not the counter's
    record.setupRow = 4;
    record.listSelector = 1;
    EXPECT_EQ(t.p.settings, record);
    EXPECT_EQ(t.host.beeps, 0);
}

// The record is filled first, so the zeros prove that the read overwrites each counter setting
// instead of leaving it alone. Counter B's source reads as wire code 0, which maps to index -1,
// whereas code 0 for counter T is index 0.
TEST(SettingsExchangeReadAll, DemonstrationModeLeavesZerosAndSourceBMinusOne) {
    DemonstrationProgram t;
    t.p.settings = CounterRecord();
    t.p.settings.setupScreen = 3;
    ReadAllSettings(t.p);
    InstrumentSettings expected;
    expected.setupScreen = 3;
    expected.sourceB = -1;
    EXPECT_EQ(t.p.settings, expected);
}

// The sources are wire codes only while they are being sent: index 1 for counter B appears as 2 on
// the link, yet the record must equal its earlier copy afterwards.
TEST(SettingsExchangeSendAll, SendsWireSourcesAndKeepsListIndexesWhenConfirmed) {
    LinkedProgram t;
    t.link.answer = ConfirmValue;
    t.p.settings = CounterRecord();
    // The mismatch with scanPoints, which is 250, is deliberate: a send that recomputed this field
    // would replace 7.5 and fail the comparison with the earlier copy.
    t.p.settings.scanPointsReal = 7.5f;  // not sent, not recomputed
    const InstrumentSettings before = t.p.settings;
    SendAllSettings(t.p);

    // The value pieces of CounterRecord, sourceB and sourceT as wire codes.
    const std::vector<std::string> values{
        "   3\r",         ",   1\r",        ",   2\r",        ",   3\r",        " 250\r",
        "   1\r",         "   2\r",         "   5\r",         "   1\r",         "   1\r",
        ",   1\r",        ",   0\r",        ",   1\r",        ",   0\r",        ",   1\r",
        ",   1\r",        ",   1\r",        ",   0\r",        ",   2\r",        ",   1\r",
        ",   .150E+01\r", ",   .250E+01\r", "   .100E-01\r",  "  -.250E+00\r",  ",   .500E+00\r",
        ",  -.100E+01\r", ",   .200E+01\r", ",  -.500E-01\r", ",   .100E+00\r", ",   .300E+01\r",
        ",   .400E+01\r", ",   .500E+01\r", ",   .600E+01\r", ",   .700E+01\r", ",   .800E+01\r",
        ",   .900E+01\r", ",   .100E+02\r", ",   .110E+02\r", ",   .120E+02\r", ",   .100E+04\r",
    };
    std::vector<std::string> mnemonics = kIntegerMnemonics;
    mnemonics.insert(mnemonics.end(), kRealMnemonics.begin(), kRealMnemonics.end());
    Pieces expected;
    // The values are paired with the mnemonics by position, so the table above must keep the order
    // of the integer list followed by the real list, with 40 entries in all.
    for (size_t i = 0; i < mnemonics.size(); ++i) {
        expected.insert(expected.end(), {mnemonics[i], values[i], mnemonics[i], "\r"});
    }
    EXPECT_EQ(t.link.sent, expected);
    EXPECT_EQ(t.p.settings, before);
    EXPECT_EQ(t.host.beeps, 0);
}

// The three beeps come from countMode, dwellTime and the source of counter B. Counter T's source
// is 0 both as index and as wire code, so it matches the zero read back and stays silent.
TEST(SettingsExchangeSendAll, DemonstrationModeAdoptsZeroAndBeepsForEveryNonZeroValue) {
    DemonstrationProgram t;
    t.p.settings.countMode = 3;
    t.p.settings.dwellTime = 0.5f;
    SendAllSettings(t.p);
    // sourceB goes out as 1 and comes back 0, which maps to -1.
    EXPECT_EQ(t.host.beeps, 3);
    EXPECT_EQ(t.p.settings.countMode, 0);
    EXPECT_EQ(t.p.settings.dwellTime, 0.0f);
    EXPECT_EQ(t.p.settings.sourceB, -1);
}

// scanPoints is what the record holds after the counter's answer, while pointsPerScan is what the
// acquisition will collect; they part when the counter accepts more than kMaxPoints.
struct ScanPointsCase {
    float typed;
    std::string valuePiece;
    std::string reply;
    int16_t scanPoints;
    int16_t pointsPerScan;
    int beeps;
};

// Halves round up, so 2.5 gives 3. The counter's answer decides the outcome: 600 answered by 500
// stores 500 and beeps. With 3000 the record keeps the counter's number and the scan is limited to
// kMaxPoints, without a beep because the counter agreed. 1e9 does not fit the four characters and
// is sent as asterisks.
TEST(SettingsExchangeScanPoints, RoundsSendsAndFollowsTheCounter) {
    const std::vector<ScanPointsCase> cases{
        {2.6f, "   3\r", "3\r", 3, 3, 0},
        {2.5f, "   3\r", "3\r", 3, 3, 0},
        {600.0f, " 600\r", "500\r", 500, 500, 1},
        {3000.0f, "3000\r", "3000\r", 3000, kMaxPoints, 0},
        {1e9f, "****\r", "2000\r", 2000, 2000, 1},
    };
    for (const ScanPointsCase& c : cases) {
        LinkedProgram t;
        t.link.replies = {c.reply};
        SetScanPoints(t.p, c.typed);
        EXPECT_EQ(t.link.sent, (Pieces{"NP", c.valuePiece, "NP", "\r"})) << c.typed;
        EXPECT_EQ(t.p.settings.scanPoints, c.scanPoints) << c.typed;
        EXPECT_EQ(t.p.settings.scanPointsReal, static_cast<float>(c.scanPoints)) << c.typed;
        EXPECT_EQ(t.p.scan.pointsPerScan, c.pointsPerScan) << c.typed;
        EXPECT_EQ(t.host.beeps, c.beeps) << c.typed;
    }
}

// A scan under way or paused refuses another number of points: the counter would count to
// another last point than the acquisition collects, and it would never end. Nothing is sent and
// the record keeps its number; the same number changes nothing and is no refusal, and it is not
// sent either, in the middle of the counter's scan. A finished
// scan keeps the points it collected until it is reset, while the record and the counter take
// the new number at once.
TEST(SettingsExchangeScanPoints, AnAcquisitionHeldKeepsItsPointsPerScan) {
    // An empty refused means that the call reports no refusal; it does not mean that something was
    // sent, so sent is checked separately.
    struct Case {
        const char* name;
        bool running;
        bool paused;
        int16_t currentPoint;
        float typed;
        std::optional<HeldSetting> refused;
        bool sent;
        int16_t scanPoints;
        int16_t pointsPerScan;
    };
    // The typed 10.2 rounds to the 10 already held, so it counts as the same number. The last two
    // rows differ only in the current point: at 10 the stopped scan still holds its collected
    // points and pointsPerScan stays 10, at 1 it is reset and takes the 7.
    const std::vector<Case> cases{
        {"running", true, false, 2, 7.0f, HeldSetting::ScanPoints, false, 10, 10},
        {"paused", true, true, 4, 7.0f, HeldSetting::ScanPoints, false, 10, 10},
        {"running, the same number", true, false, 2, 10.2f, std::nullopt, false, 10, 10},
        {"finished", false, false, 10, 7.0f, std::nullopt, true, 7, 10},
        {"reset", false, false, 1, 7.0f, std::nullopt, true, 7, 7},
    };
    for (const Case& c : cases) {
        LinkedProgram t;
        t.link.replies = {std::to_string(std::lround(c.typed)) + "\r"};  // as sent
        t.p.settings.scanPoints = 10;
        t.p.settings.scanPointsReal = 10.0f;
        t.p.scan.pointsPerScan = 10;
        t.p.scan.scanRunning = c.running;
        t.p.scan.scanPaused = c.paused;
        t.p.scan.currentPoint = c.currentPoint;
        EXPECT_EQ(SetScanPoints(t.p, c.typed), c.refused) << c.name;
        EXPECT_EQ(!t.link.sent.empty(), c.sent) << c.name;
        EXPECT_EQ(t.p.settings.scanPoints, c.scanPoints) << c.name;
        EXPECT_EQ(t.p.settings.scanPointsReal, static_cast<float>(c.scanPoints)) << c.name;
        EXPECT_EQ(t.p.scan.pointsPerScan, c.pointsPerScan) << c.name;
    }
}

// The end of each scan that the acquisition's start set is kept too; every other choice, the
// counting mode among them, goes to the counter during a scan as at any time.
TEST(SettingsExchangeScanPoints, ARunningAcquisitionKeepsItsScanEndOnly) {
    // The scan end is tried once with a new value and once with the value already held, and the
    // counting mode stands for the choices that are not held back.
    struct Case {
        int command;
        int16_t index;
        std::optional<HeldSetting> refused;
        bool sent;
    };
    const std::vector<Case> cases{
        {kScanEndCommand, 1, HeldSetting::ScanEnd, false},
        {kScanEndCommand, 0, std::nullopt, false},
        {1, 2, std::nullopt, true},
    };
    for (const Case& c : cases) {
        LinkedProgram t;
        t.link.replies = {"    2\r"};
        // The starting value decides the first two rows: index 1 would change it and is refused,
        // index 0 equals it and passes without being sent.
        t.p.settings.scanEndAction = 0;
        t.p.scan.scanRunning = true;
        EXPECT_EQ(ChooseSetting(t.p, c.command, c.index), c.refused) << c.command;
        EXPECT_EQ(!t.link.sent.empty(), c.sent) << c.command;
    }
}

// What the counter reports for NP during the greeting, the two point counts that follow from it,
// and whether the greeting has to raise the counter to 100 points.
struct GreetingCase {
    std::string reportedPoints;
    int16_t scanPoints;
    int16_t pointsPerScan;
    bool sendsHundred;
};

// Two points are the least accepted: a report of 2 stands, while 1, 0 and -4 are replaced by 100.
// A report of 5000 stays in the record, with only pointsPerScan limited.
TEST(SettingsExchangeGreet, WakesTheCounterReadsAllAndEnsuresTwoPoints) {
    const std::vector<GreetingCase> cases{
        {"250\r", 250, 250, false}, {"2\r", 2, 2, false},     {"1\r", 100, 100, true},
        {"0\r", 100, 100, true},    {"-4\r", 100, 100, true}, {"5000\r", 5000, kMaxPoints, false},
    };
    for (const GreetingCase& c : cases) {
        LinkedProgram t;
        // The scripted list is used up before the answer function is asked, so this line serves
        // the greeting's own receive and the queries after it get their answers from the function.
        t.link.replies = {"QL530 ready\r"};  // ignored
        t.link.answer = [&](std::string_view command) {
            return command == "NP\r" ? c.reportedPoints : "0\r"s;
        };
        GreetCounter(t.p);
        const Pieces& sent = t.link.sent;
        // A fatal check, because the range built next would run past the end if fewer than three
        // pieces had been sent.
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(Pieces(sent.begin(), sent.begin() + 3),
                  (Pieces{"\r\r", "sw0;se13\r", "cr;ss\r"}));
        // Forty queries of two pieces make 80, after the three wake-up pieces. The correction to
        // 100 points is a single piece with no query behind it, so it raises the total from 83 to
        // 84 and leaves the number of receives at 41.
        EXPECT_EQ(sent.size(), 3 + 80 + (c.sendsHundred ? 1u : 0u)) << c.reportedPoints;
        EXPECT_EQ(sent.back() == "NP100\r", c.sendsHundred) << c.reportedPoints;
        EXPECT_EQ(t.link.receives, 41) << "one ignored reply, then 40 queries";
        EXPECT_EQ(t.p.settings.scanPoints, c.scanPoints);
        EXPECT_EQ(t.p.settings.scanPointsReal, static_cast<float>(c.scanPoints));
        EXPECT_EQ(t.p.scan.pointsPerScan, c.pointsPerScan);
    }
}

// The points read back as zero in this mode, which is below two, so the greeting takes the same
// path to 100 points as with a counter that reports too few.
TEST(SettingsExchangeGreet, DemonstrationModeEndsWithAHundredPoints) {
    DemonstrationProgram t;
    GreetCounter(t.p);
    // The string suffix keeps the embedded null, so all seven characters are compared, including
    // the terminator after the piece.
    EXPECT_EQ(std::string(t.p.reply.text.data(), 7), "NP100\r\0"s);  // the last piece sent
    EXPECT_EQ(t.p.settings.scanPoints, 100);
    EXPECT_EQ(t.p.settings.scanPointsReal, 100.0f);
    EXPECT_EQ(t.p.settings.sourceB, -1);
    EXPECT_EQ(t.p.scan.pointsPerScan, 100);
}

// The pass counter returns to 0 on the polling pass itself, so the next poll again needs 501
// passes. The second run of 500 therefore adds nothing to the two pieces already sent.
TEST(SettingsExchangePoll, PollsOnExactlyThe501stPass) {
    LinkedProgram t;
    t.link.answer = [](std::string_view) { return "0\r"s; };
    for (int pass = 1; pass <= 500; ++pass) {
        StatusPollStep(t.p);
    }
    EXPECT_TRUE(t.link.sent.empty());
    EXPECT_EQ(t.p.frame.statusPollCount, 500);
    StatusPollStep(t.p);
    EXPECT_EQ(t.link.sent, (Pieces{"SS0", "\r"}));
    EXPECT_EQ(t.p.frame.statusPollCount, 0);
    for (int pass = 1; pass <= 500; ++pass) {
        StatusPollStep(t.p);
    }
    EXPECT_EQ(t.link.sent.size(), 2u);
}

// One receive for the status and 40 for the settings give 41. The record then equals
// CounterRecord, including the mapped sources and the derived real scan points.
TEST(SettingsExchangePoll, ANonZeroStatusRereadsEverySetting) {
    LinkedProgram t;
    t.link.answer = [](std::string_view command) {
        return command == "SS0\r" ? "1\r"s : CounterAnswer(command);
    };
    // Starting the count at 500 makes the single step below the pass that polls.
    t.p.frame.statusPollCount = 500;
    StatusPollStep(t.p);
    EXPECT_EQ(t.link.receives, 41);
    EXPECT_EQ(t.p.settings, CounterRecord());
}

// Any non-zero number, negative ones included, is returned as read. An empty or unreadable answer
// gives 0, so a garbled reply does not by itself report a change of settings.
TEST(SettingsExchangePoll, ReturnsTheStatusAndReadsAnUnreadableOneAsUnchanged) {
    const std::vector<std::pair<std::string, int16_t>> cases{
        {"0\r", 0}, {"1\r", 1}, {"  -3\r", -3}, {"\r", 0}, {"??\r", 0}};
    for (const auto& [reply, status] : cases) {
        LinkedProgram t;
        t.link.replies = {reply};
        EXPECT_EQ(SettingsChangedPoll(t.p), status) << reply;
        EXPECT_EQ(t.link.sent, (Pieces{"SS0", "\r"}));
    }
}

}  // namespace
