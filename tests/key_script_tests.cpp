/*
 * Checks how ParseKeyScript turns the text of a key script into a list of steps: key presses,
 * waits and screenshots. One table pairs single entries with the character and scan code they must
 * give, and plain tests cover quoted text, comments, blank lines and line numbers. A second table
 * and a last test cover scripts that must be refused with a KeyScriptError, whose message names
 * the line and quotes at most a short piece of it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/key_script.h"
#include "tests/support/case_names.h"

namespace {

// A charCode of 0 marks a key that gives no character and is told apart by its scan code alone, as
// for the function and arrow keys.
struct NamedKeyCase {
    const char* name;
    int charCode;
    int scanCode;
};

class KeyScriptNames : public testing::TestWithParam<NamedKeyCase> {};

TEST_P(KeyScriptNames, NameGivesCharacterAndScanCode) {
    const NamedKeyCase& c = GetParam();
    std::vector<ScriptStep> steps = ParseKeyScript(c.name);
    // Must be an ASSERT: the checks below index steps[0], which an empty result does not have.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].kind, StepKind::Key);
    EXPECT_EQ(steps[0].key.charCode, c.charCode);
    EXPECT_EQ(steps[0].key.scanCode, c.scanCode);
}

// Function keys run in blocks of ten consecutive scan codes: plain from 59, Shift from 84, Ctrl
// from 94, Alt from 104, so Ctrl+F5 is 94 + 4 = 98. Case is ignored in key names but kept for a
// single character: "a" and "A" share scan code 30 and differ in charCode. Ctrl with a letter
// gives its place in the alphabet (C is 3), Alt with a letter gives 0. A lone "+" is a key, not a
// joiner, and keypad digits share scan codes with the navigation keys: KP7 and Home are both 71.
INSTANTIATE_TEST_SUITE_P(
    KeyScript, KeyScriptNames,
    testing::Values(
        NamedKeyCase{"F1", 0, 59}, NamedKeyCase{"F8", 0, 66}, NamedKeyCase{"F10", 0, 68},
        NamedKeyCase{"f2", 0, 60}, NamedKeyCase{"Shift+F1", 0, 84},
        NamedKeyCase{"Shift+F10", 0, 93}, NamedKeyCase{"Ctrl+F1", 0, 94},
        NamedKeyCase{"ctrl+f5", 0, 98}, NamedKeyCase{"Ctrl+F10", 0, 103},
        NamedKeyCase{"Alt+F1", 0, 104}, NamedKeyCase{"Alt+F10", 0, 113}, NamedKeyCase{"Esc", 27, 1},
        NamedKeyCase{"ESC", 27, 1}, NamedKeyCase{"Enter", 13, 28}, NamedKeyCase{"Backspace", 8, 14},
        NamedKeyCase{"Tab", 9, 15}, NamedKeyCase{"Space", 32, 57}, NamedKeyCase{"Up", 0, 72},
        NamedKeyCase{"Down", 0, 80}, NamedKeyCase{"Left", 0, 75}, NamedKeyCase{"Right", 0, 77},
        NamedKeyCase{"Home", 0, 71}, NamedKeyCase{"End", 0, 79}, NamedKeyCase{"PgUp", 0, 73},
        NamedKeyCase{"PgDn", 0, 81}, NamedKeyCase{"Ins", 0, 82}, NamedKeyCase{"Del", 0, 83},
        NamedKeyCase{"PrintScreen", 0, 114}, NamedKeyCase{"printscreen", 0, 114},
        NamedKeyCase{"KP0", '0', 82}, NamedKeyCase{"KP1", '1', 79}, NamedKeyCase{"KP2", '2', 80},
        NamedKeyCase{"KP3", '3', 81}, NamedKeyCase{"KP4", '4', 75}, NamedKeyCase{"KP5", '5', 76},
        NamedKeyCase{"KP6", '6', 77}, NamedKeyCase{"kp7", '7', 71}, NamedKeyCase{"KP8", '8', 72},
        NamedKeyCase{"KP9", '9', 73}, NamedKeyCase{"KP+", '+', 78}, NamedKeyCase{"KP-", '-', 74},
        NamedKeyCase{"a", 'a', 30}, NamedKeyCase{"s", 's', 31}, NamedKeyCase{"A", 'A', 30},
        NamedKeyCase{"q", 'q', 16}, NamedKeyCase{"z", 'z', 44}, NamedKeyCase{"m", 'm', 50},
        NamedKeyCase{"1", '1', 2}, NamedKeyCase{"0", '0', 11}, NamedKeyCase{"!", '!', 2},
        NamedKeyCase{"+", '+', 13}, NamedKeyCase{"-", '-', 12}, NamedKeyCase{";", ';', 39},
        NamedKeyCase{"'", '\'', 40}, NamedKeyCase{"`", '`', 41}, NamedKeyCase{"~", '~', 41},
        NamedKeyCase{"\\", '\\', 43}, NamedKeyCase{"|", '|', 43}, NamedKeyCase{",", ',', 51},
        NamedKeyCase{".", '.', 52}, NamedKeyCase{"/", '/', 53}, NamedKeyCase{"?", '?', 53},
        NamedKeyCase{"Alt+S", 0, 31}, NamedKeyCase{"alt+s", 0, 31}, NamedKeyCase{"Alt+x", 0, 45},
        NamedKeyCase{"Ctrl+C", 3, 46}, NamedKeyCase{"Ctrl+a", 1, 30},
        NamedKeyCase{"Shift+q", 'Q', 16}, NamedKeyCase{"Shift+Z", 'Z', 44}),
    [](const testing::TestParamInfo<NamedKeyCase>& info) {
        // Googletest needs a distinct name for each case, and entries such as "Esc" and "ESC"
        // differ only in case, others only in punctuation.
        return CaseName(info.param.name, CaseText::Literal);
    });

// Uses EXPECT because ASSERT cannot return from a function that yields a value. A step of the
// wrong kind fails the test but still adds its key, so the positions in the list stay aligned with
// the steps.
std::vector<PcKey> KeysOf(const std::vector<ScriptStep>& steps) {
    std::vector<PcKey> keys;
    for (const ScriptStep& step : steps) {
        EXPECT_EQ(step.kind, StepKind::Key);
        keys.push_back(step.key);
    }
    return keys;
}

TEST(KeyScript, TextTypesEachCharacterWithItsKey) {
    EXPECT_EQ(KeysOf(ParseKeyScript("\"12.5\"")),
              (std::vector<PcKey>{{'1', 2}, {'2', 3}, {'.', 52}, {'5', 6}}));
    EXPECT_EQ(KeysOf(ParseKeyScript("\"A b\"")),
              (std::vector<PcKey>{{'A', 30}, {' ', 57}, {'b', 48}}));
    // After C++ unescaping the script reads "say \"x\" \\": each backslash pair types one
    // character, which makes nine keys.
    EXPECT_EQ(KeysOf(ParseKeyScript("\"say \\\"x\\\" \\\\\"")), (std::vector<PcKey>{{'s', 31},
                                                                                    {'a', 30},
                                                                                    {'y', 21},
                                                                                    {' ', 57},
                                                                                    {'"', 40},
                                                                                    {'x', 45},
                                                                                    {'"', 40},
                                                                                    {' ', 57},
                                                                                    {'\\', 43}}));
    // Empty quotes are valid and add no step.
    EXPECT_TRUE(ParseKeyScript("\"\"").empty());
}

TEST(KeyScript, CommentsBlankLinesWaitsAndScreenshots) {
    std::vector<ScriptStep> steps = ParseKeyScript(
        "# set up a scan\n"
        "\n"
        "   F2   # the setup menu\r\n"
        "\"a#b\"  # a hash inside quotes is typed\n"
        "\t\n"
        "wait 18\n"
        "screenshot out/first shot.png   # blanks belong to the name\n"
        "wait 0\n"
        "Esc");
    // Eight steps from nine lines: F2, three typed characters, a wait, a screenshot, a second wait
    // and Esc.
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[0].key, (PcKey{0, 60}));
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(KeysOf({steps[1], steps[2], steps[3]}),
              (std::vector<PcKey>{{'a', 30}, {'#', 4}, {'b', 48}}));
    // Each character of a quoted text carries the line of that text.
    EXPECT_EQ(steps[3].line, 4);
    EXPECT_EQ(steps[4].kind, StepKind::Wait);
    EXPECT_EQ(steps[4].ticks, 18u);
    EXPECT_EQ(steps[4].line, 6);
    EXPECT_EQ(steps[5].kind, StepKind::Screenshot);
    // The blank inside the name stays, while those before the comment are dropped.
    EXPECT_EQ(steps[5].file, "out/first shot.png");
    EXPECT_EQ(steps[5].line, 7);
    EXPECT_EQ(steps[6].kind, StepKind::Wait);
    // A wait of 0 is still a step of its own.
    EXPECT_EQ(steps[6].ticks, 0u);
    EXPECT_EQ(steps[7].key, (PcKey{27, 1}));
    EXPECT_EQ(steps[7].line, 9);
    // The last line needs no newline.
    EXPECT_EQ(ParseKeyScript("F1\nEsc").back().key, (PcKey{27, 1}));
}

struct BadLineCase {
    const char* entry;
    const char* detail;  // part of the message
};

class KeyScriptErrors : public testing::TestWithParam<BadLineCase> {};

TEST_P(KeyScriptErrors, AreRefusedNamingTheLine) {
    std::string script = std::string("F1\n# fine so far\n") + GetParam().entry + "\nF2\n";
    try {
        ParseKeyScript(script);
        FAIL() << "no error for " << GetParam().entry;
    } catch (const KeyScriptError& error) {
        // rfind with position 0 can match only at the start, so this tests the prefix.
        EXPECT_EQ(error.message.rfind("Key script line 3: ", 0), 0u) << error.message;
        EXPECT_NE(error.message.find(GetParam().detail), std::string::npos) << error.message;
    }
}

// Some entries are near misses of valid ones: Tab and "1" exist but take no Shift, and F01 is not
// F1. The entry with \\n holds a backslash and the letter n, not a line break.
INSTANTIATE_TEST_SUITE_P(
    KeyScript, KeyScriptErrors,
    testing::Values(
        BadLineCase{"F11", "unknown key name \"F11\""}, BadLineCase{"F0", "unknown key name"},
        BadLineCase{"F01", "unknown key name"}, BadLineCase{"Foo", "unknown key name \"Foo\""},
        BadLineCase{"Shift+Tab", "unknown key name"}, BadLineCase{"Shift+1", "unknown key name"},
        BadLineCase{"Hyper+F1", "unknown key name"}, BadLineCase{"Ctrl+", "unknown key name"},
        BadLineCase{"F1 F2", "one key"}, BadLineCase{"wait", "wait needs"},
        BadLineCase{"wait x", "wait needs"}, BadLineCase{"wait -1", "wait needs"},
        BadLineCase{"wait 5 6", "wait needs"}, BadLineCase{"screenshot", "file name"},
        BadLineCase{"\"abc", "no closing quote"}, BadLineCase{"\"ab\"c", "nothing may follow"},
        BadLineCase{"\"a\\nb\"", "backslash"}, BadLineCase{"\"caf\xc3\xa9\"", "printable ASCII"}),
    [](const testing::TestParamInfo<BadLineCase>& info) { return CaseName(info.param.entry); });

// A runaway line (a binary file, a missing line break) must not become a runaway message.
TEST(KeyScript, ErrorsQuoteOnlyTheStartOfALongLine) {
    // The two lines fail in different ways, as an unknown name and as more than one key, so both
    // messages must shorten what they quote.
    for (const std::string& line :
         {"Ctrl+" + std::string(100000, 'x'), "F1 " + std::string(100000, 'y')}) {
        try {
            ParseKeyScript(line);
            FAIL() << "no error for a line of " << line.size() << " characters";
        } catch (const KeyScriptError& error) {
            // The quoted piece takes 45 characters, 40 of the line plus three dots and two quotes,
            // which leaves 55 for the rest.
            EXPECT_LE(error.message.size(), 100u);
            EXPECT_NE(error.message.find("\"" + line.substr(0, 40) + "...\""), std::string::npos)
                << error.message;
        }
    }
}

}  // namespace
