/*
 * Checks the simulated counter from its smallest parts upwards: splitting and parsing command
 * lines, reading and writing numbers, the table of settings, and then the whole counter. In the
 * later tests bytes go in through Feed, a "\r" makes the line take effect, and replies collect
 * until they are taken out, all at once or line by line. Settings and waiting replies live in the
 * counter, so the order of calls within a test matters, while each test starts with a new counter.
 * One table of set and query pairs serves both the form with blanks and the form without.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/number_text.h"
#include "sim/command_parser.h"
#include "sim/counter.h"
#include "sim/setting_table.h"
#include "sim/value_text.h"

namespace {

class SimCounterTest : public ::testing::Test {
  protected:
    // Returns everything waiting, including replies to bytes that were fed earlier and not yet
    // collected. A set command gives an empty string.
    std::string Ask(std::string_view bytes) {
        counter.Feed(bytes);
        return counter.TakeOutput();
    }

    // Declared ahead of the counter, which is constructed with it; the reverse order would hand
    // over a clock that does not exist yet.
    ManualSimClock clock;
    SimulatedCounter counter{clock, 7};
};

struct ParseCase {
    const char* command;
    const char* mnemonic;  // nullptr: not a command
    // Without a value the command is a query, so nullopt must stay distinct from a value that is
    // merely unusual, such as "****".
    std::optional<std::string> value;
};

// Letters become capitals and blanks and line feeds vanish, so " c i 1 , 2 " equals "CI1,2".
// Whether a digit belongs to the mnemonic depends on the command: "GD0" is a query of channel 0,
// but "SS0" is SS with the value 0. A channel command needs its comma, so "CI12" is refused. The
// parser does not judge values: "****" passes here and is turned down later.
TEST(SimCommandParserTest, ReadsEveryForm) {
    const ParseCase cases[] = {
        {"CM3", "CM", "3"},
        {"cm", "CM", std::nullopt},
        {"CI1,2", "CI1", "2"},
        {"CI1,   2", "CI1", "2"},
        {" c i 1 , 2 ", "CI1", "2"},
        {"dl0,-.500e-01", "DL0", "-.500E-01"},
        {"DT   .100E-01", "DT", ".100E-01"},
        {"CP2,1E7", "CP2", "1E7"},
        {"NP\n100", "NP", "100"},
        {"GD0", "GD0", std::nullopt},
        {"SS0", "SS", "0"},
        {"ss", "SS", std::nullopt},
        {"se13", "SE", "13"},
        {"QA  12", "QA", "12"},
        {"CM****", "CM", "****"},
        {"CI12", nullptr, std::nullopt},
        {"C", nullptr, std::nullopt},
        {"3CM", nullptr, std::nullopt},
    };
    for (const ParseCase& c : cases) {
        std::optional<ParsedCommand> parsed = ParseCommand(c.command);
        if (c.mnemonic == nullptr) {
            EXPECT_FALSE(parsed) << c.command;
            continue;
        }
        // Stops before the dereferences below when nothing was parsed.
        ASSERT_TRUE(parsed) << c.command;
        EXPECT_EQ(parsed->mnemonic, c.mnemonic) << c.command;
        EXPECT_EQ(parsed->value, c.value) << c.command;
    }
}

TEST(SimCommandParserTest, SplitsLinesAtSemicolonsAndDropsEmptyCommands) {
    using Commands = std::vector<std::string_view>;
    EXPECT_EQ(SplitCommands("cr;ss"), (Commands{"cr", "ss"}));
    // A command of blanks alone counts as empty too and is dropped, so it never reaches the
    // parser.
    EXPECT_EQ(SplitCommands(";;CM; ;NP"), (Commands{"CM", "NP"}));
    EXPECT_EQ(SplitCommands(""), Commands{});
}

TEST(SimValueTextTest, ParsesNumberFormsAndRefusesTheRest) {
    const std::pair<const char*, double> good[] = {
        {"5", 5},           {"-.500E-01", -0.05}, {"1E7", 1e7}, {"+2.", 2},
        {".100E+04", 1000}, {"1.2E-5", 1.2e-5},   {"-17", -17},
    };
    for (auto [text, value] : good) {
        ASSERT_TRUE(ParseValue(text)) << text;
        EXPECT_DOUBLE_EQ(*ParseValue(text), value) << text;
    }
    // The whole text has to be a number: "1,2", "1E" and "1.2.3" begin like one but are refused,
    // not cut short. INF and NAN are refused as well, although the standard library's readers
    // would accept them.
    for (const char* bad : {"****", "", "1,2", "INF", "NAN", "--1", "+-1", "1E", "1.2.3"}) {
        EXPECT_FALSE(ParseValue(bad)) << bad;
    }
}

// 0.9996 rounds up into the next decade and gives 1.0. Zero has no leading digit to count from and
// must come back unchanged.
TEST(SimValueTextTest, RoundsToThreeSignificantDigits) {
    const std::pair<double, double> cases[] = {
        {12.34, 12.3}, {0.012345, 0.0123}, {-98765, -98800}, {0.9996, 1.0}, {1e7, 1e7}, {0, 0},
    };
    for (auto [value, rounded] : cases) {
        EXPECT_DOUBLE_EQ(RoundToSignificant(value, 3), rounded) << value;
    }
}

TEST(SimValueTextTest, WritesRealRepliesTheProgramReads) {
    // Negative zero is written as "0", without its sign.
    const std::pair<double, const char*> cases[] = {
        {-0.05, "-0.05"}, {1.2e-5, "1.2E-05"}, {1e7, "1E+07"},          {12.3, "12.3"},
        {0.0, "0"},       {-0.0, "0"},         {-1.23e-5, "-1.23E-05"}, {123, "123"},
    };
    for (auto [value, text] : cases) {
        std::string reply = RealReply(value);
        EXPECT_EQ(reply, text);
        EXPECT_LE(reply.size(), 13u);
        // Thirteen characters and the "\r" just fill the field of 14, so a longer reply could not
        // be read whole. The value must come back as the same float, not merely a close one.
        std::optional<float> read = ReadRealField(reply + "\r", 14);
        ASSERT_TRUE(read) << reply;
        EXPECT_EQ(*read, static_cast<float>(value)) << reply;
    }
}

TEST(SimSettingTableTest, PowerOnValuesAreValidValues) {
    for (const SettingEntry& entry : AllSettings()) {
        // A starting value that the limits would alter could be reported by a query but never be
        // set again.
        EXPECT_EQ(ConstrainSetting(entry, entry.initial), entry.initial) << entry.mnemonic;
    }
}

struct SetQueryCase {
    const char* set;
    const char* query;
    const char* reply;
};

// Set forms as the program sends them (GPIB keeps the blanks of its work texts).
constexpr SetQueryCase kEveryCommand[] = {
    {"CM   3", "CM", "3\r"},
    {"CI0,   0", "CI0", "0\r"},
    {"CI1,   1", "CI1", "1\r"},
    {"CI2,   3", "CI2", "3\r"},
    {"NP 250", "NP", "250\r"},
    {"NE   1", "NE", "1\r"},
    {"AS   2", "AS", "2\r"},
    {"AM   7", "AM", "7\r"},
    {"SD   1", "SD", "1\r"},
    {"TS   1", "TS", "1\r"},
    {"DS0,   1", "DS0", "1\r"},
    {"DS1,   1", "DS1", "1\r"},
    {"DS2,   1", "DS2", "1\r"},
    {"DM0,   1", "DM0", "1\r"},
    {"DM1,   1", "DM1", "1\r"},
    {"DM2,   1", "DM2", "1\r"},
    {"PM1,   1", "PM1", "1\r"},
    {"PM2,   1", "PM2", "1\r"},
    {"GM0,   2", "GM0", "2\r"},
    {"GM1,   1", "GM1", "1\r"},
    {"CP1,   .123E+02", "CP1", "12.3\r"},
    {"CP2,   .100E+08", "CP2", "1E+07\r"},
    {"DT   .100E-01", "DT", "0.01\r"},
    {"TL  -.250E+00", "TL", "-0.25\r"},
    {"DY0,   .200E-01", "DY0", "0.02\r"},
    {"DY1,  -.100E-01", "DY1", "-0.01\r"},
    {"DY2,   .300E-02", "DY2", "0.003\r"},
    {"DL0,  -.500E-01", "DL0", "-0.05\r"},
    {"DL1,   .150E+00", "DL1", "0.15\r"},
    {"DL2,   .120E+01", "DL2", "1.2\r"},
    {"PY1,   .500E-01", "PY1", "0.05\r"},
    {"PY2,  -.250E+00", "PY2", "-0.25\r"},
    {"PL1,   .250E+01", "PL1", "2.5\r"},
    {"PL2,  -.750E+01", "PL2", "-7.5\r"},
    {"GD0,   .120E-04", "GD0", "1.2E-05\r"},
    {"GD1,   .500E-06", "GD1", "5E-07\r"},
    {"GW0,   .100E-05", "GW0", "1E-06\r"},
    {"GW1,   .250E-03", "GW1", "0.00025\r"},
    {"GY0,   .200E-06", "GY0", "2E-07\r"},
    {"GY1,  -.100E-06", "GY1", "-1E-07\r"},
};

TEST_F(SimCounterTest, EveryCommandIsSetAndQueriedBack) {
    for (const SetQueryCase& c : kEveryCommand) {
        EXPECT_EQ(Ask(std::string(c.set) + "\r"), "") << c.set;
        // Asked directly after its own set, so the reply shows that command's effect: ".123E+02"
        // comes back as "12.3", in the counter's format and not the sender's.
        EXPECT_EQ(Ask(std::string(c.query) + "\r"), c.reply) << c.set;
    }
}

TEST_F(SimCounterTest, SerialFormWithoutBlanksIsTheSameCommand) {
    for (const SetQueryCase& c : kEveryCommand) {
        std::string serial;
        for (char ch : std::string_view(c.set)) {
            if (ch != ' ') {
                serial += ch;
            }
        }
        // A new counter for each case keeps a value set by an earlier one from making a lost
        // command look right.
        SimulatedCounter fresh(clock, 1);
        fresh.Feed(serial + "\r" + c.query + "\r");
        EXPECT_EQ(fresh.TakeOutput(), c.reply) << serial;
    }
}

// Numbers out of range are moved to the nearest limit, not refused: CM7 becomes 3 and DT-1 becomes
// 0. Whole-number settings are rounded, so NP2.6 gives 3. CI2 has a gap in its values, where 1
// turns into 0. A gate width of 0 is raised to 5E-09.
TEST_F(SimCounterTest, HoldsRealsToThreeDigitsAndLimitsEverySetting) {
    const SetQueryCase cases[] = {
        {"CP1,12.34", "CP1", "12.3\r"}, {"GD0,1.23456E-6", "GD0", "1.23E-06\r"},
        {"CM7", "CM", "3\r"},           {"CM-1", "CM", "0\r"},
        {"CI0,4", "CI0", "1\r"},        {"CI1,0", "CI1", "1\r"},
        {"CI1,5", "CI1", "2\r"},        {"CI2,1", "CI2", "0\r"},
        {"CI2,9", "CI2", "3\r"},        {"NP5000", "NP", "2000\r"},
        {"NP0", "NP", "1\r"},           {"NP2.6", "NP", "3\r"},
        {"AM8", "AM", "7\r"},           {"GM1,3", "GM1", "2\r"},
        {"CP2,.500E-01", "CP2", "1\r"}, {"CP2,.200E+11", "CP2", "1E+09\r"},
        {"DT100", "DT", "60\r"},        {"DT-1", "DT", "0\r"},
        {"DL0,-5", "DL0", "-2\r"},      {"TL3", "TL", "2\r"},
        {"PL2,12", "PL2", "10\r"},      {"GW0,0", "GW0", "5E-09\r"},
        {"GD1,-1E-6", "GD1", "0\r"},    {"GY0,5E-3", "GY0", "0.001\r"},
    };
    for (const SetQueryCase& c : cases) {
        EXPECT_EQ(Ask(std::string(c.set) + "\r" + c.query + "\r"), c.reply) << c.set;
    }
}

TEST_F(SimCounterTest, RefusedValuesKeepTheOldValue) {
    // Values other than the starting ones, so that a fall back to those would show up as well as a
    // wrongly accepted value. "CM,3" is refused because CM has no channel to put before a comma.
    Ask("CM2\rNP50\rDT.5\r");
    for (const char* refused : {"CM****", "NP****", "DT1..5", "CMX", "CM,3"}) {
        Ask(std::string(refused) + "\r");
    }
    EXPECT_EQ(Ask("CM;NP;DT\r"), "2\r50\r0.5\r");
}

TEST_F(SimCounterTest, LinesHoldSeveralCommandsInAnyCaseAndChunking) {
    EXPECT_EQ(Ask("cm2;Cm;ci1,1;CI1\r"), "2\r1\r");
    std::string all = "DL0,  -.500E-01\r\nDL0\r\n";
    // Feeding one byte at a time shows that a line is gathered across calls. The "\n" after each
    // "\r" ends up at the start of the next line and is ignored there.
    for (char c : all) {
        counter.Feed(std::string(1, c));
    }
    EXPECT_EQ(counter.TakeOutput(), "-0.05\r");
    counter.Feed("N");
    counter.Feed("P 1");
    // Completes the "N" and "P 1" fed before, so the line reads "NP 17;np".
    EXPECT_EQ(Ask("7;np\r"), "17\r");
}

TEST_F(SimCounterTest, ALineLongerThanTheInputBufferLosesItsExcess) {
    // CM2 is at the front of the line and takes effect, while CM3 lies beyond the 300 blanks and
    // is dropped with the excess. The next line is read normally again.
    Ask("CM2;" + std::string(300, ' ') + ";CM3\r");
    EXPECT_EQ(Ask("CM\r"), "2\r");
}

TEST_F(SimCounterTest, EmptyAndUnknownCommandsDoNothing) {
    EXPECT_EQ(Ask("\r\r;;\r  \r"), "");
    EXPECT_EQ(Ask("XY3\rZZ\rQ\r"), "");
    // Both still have their starting values, so none of the unknown commands changed them.
    EXPECT_EQ(Ask("CM;NP\r"), "0\r100\r");
}

TEST_F(SimCounterTest, StartUpStringsGiveOneReplyAndTheProgramsSettingsFollow) {
    counter.Feed("\r\r");
    counter.Feed("sw0;se13\r");
    counter.Feed("cr;ss\r");
    // Only the final "ss" answers; the empty lines, the two sets and "cr" stay silent. A second
    // reply here would be taken for the answer to a later query.
    EXPECT_EQ(counter.TakeOutput(), "0\r");
    EXPECT_EQ(Ask("NP1\rNP\r"), "1\r");
    EXPECT_EQ(Ask("NP100\r"), "");
    EXPECT_EQ(Ask("NP\rSW\rSE\r"), "100\r0\r13\r");
}

TEST_F(SimCounterTest, SettingsChangedStatusAnswersOneOnceAfterAFrontPanelChange) {
    EXPECT_EQ(Ask("SS0\r"), "0\r");
    counter.FrontPanelChange("SD1");
    EXPECT_EQ(Ask("SS0\r"), "1\r");
    // Reading the status clears it, so the same change is reported once, whichever form of the
    // query is used.
    EXPECT_EQ(Ask("SS0\rss\r"), "0\r0\r");
    EXPECT_EQ(Ask("SD\r"), "1\r");
    counter.FrontPanelChange("DL0,5");
    // A front-panel value passes the same limits as one sent by the computer, so 5 is held as 2.
    EXPECT_EQ(Ask("ss\rDL0\r"), "1\r2\r");
    Ask("CM3\r");  // a change from the computer is not a front-panel change
    // Neither an unknown command nor a bare query alters a setting, so the status stays 0.
    counter.FrontPanelChange("ZZ1");
    counter.FrontPanelChange("CM");
    EXPECT_EQ(Ask("SS0\r"), "0\r");
}

TEST_F(SimCounterTest, ReplyLinesAreHandedOutOneAtATime) {
    counter.Feed("CM;NP\rCI1\r");
    // Lines come out oldest first with their "\r", and two commands on one input line still give
    // two separate replies. With nothing left the result is nullopt, not an empty text.
    EXPECT_EQ(counter.TakeReplyLine(), "0\r");
    EXPECT_EQ(counter.TakeReplyLine(), "100\r");
    EXPECT_TRUE(counter.HasOutput());
    EXPECT_EQ(counter.TakeReplyLine(), "2\r");
    EXPECT_EQ(counter.TakeReplyLine(), std::nullopt);
    EXPECT_FALSE(counter.HasOutput());
}

}  // namespace
