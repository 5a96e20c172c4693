// The configuration program, run headless on key scripts: what it writes for each answer, the
// answers it refuses, its texts and pictures, and every way it ends without writing.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/ql5con_run.h"

namespace {

using Ql5con = ProgramTest;

// Drives ql5con from start to end with key scripts and checks the file it leaves, its output, its
// exit status and what it drew. Small builders put a script together screen by screen: the two
// opening screens, the link choice, the fields of that link, then the drive. RunQl5con plays the
// script in the scratch directory, and the checks compare QL785.CFG byte for byte, since its
// records are fixed columns of five characters. The scratch directory is shared by the cases of a
// test, so each loop resets the file before its next run. Later tests check the logged texts by
// position and the screenshots by pixel.
const std::string kCardRecord = "49152  696    0    0\r\n";
// Nine numbers, each right-aligned in five columns, form the last record of a written file.
const std::string kColourRow = "    0   15   10   11   14   12    8    4   15\r\n";
const std::string kTwoColourRow = "    0    1    1    1    1    1    1    0    1\r\n";

// A file ql5con never writes (a drive B, a PC2A board and a fourth line), to be kept as it is.
const std::string kOldFile =
    "    2    0   75   43B\r\n49152  696  737    1\r\n" + kColourRow + "kept\r\n";

// Keys past the title and the explanation.
const std::string kPastTitles = "Enter\nEnter\n";

// One answer to a numeric field: the text typed, then Enter; without text, Enter alone.
std::string Answer(const std::string& text) {
    return text.empty() ? "Enter\n" : "\"" + text + "\"\nEnter\n";
}

// The keys up to the drive screen for each link; each answer is the keys of one field.
std::string Serial(const std::string& port, const std::string& linkKeys = "",
                   const std::string& wait = "Enter\n") {
    // The marker starts on the serial link, so without link keys the first Enter chooses it. The
    // wait is the screen after the port question, which takes Enter to go on or Esc to abort.
    return kPastTitles + linkKeys + "Enter\n" + port + wait;
}
// One Down moves the marker from the serial link to the board. No wait screen follows the address,
// so the drive choice comes next.
std::string National(const std::string& board, const std::string& address) {
    return kPastTitles + "Down\nEnter\n" + board + address;
}
// The fields come in the order chip, computer's address, counter's address. The link keys can be
// replaced to reach the card another way, such as one Up that wraps round from the serial link.
std::string Card(const std::string& chip, const std::string& computer, const std::string& counter,
                 const std::string& linkKeys = "Down\nDown\n") {
    return kPastTitles + linkKeys + "Enter\n" + chip + computer + counter;
}
// F1 in the link keys chooses the mode by itself, so the Enter added here answers the wait screen
// after it and does not choose a link.
std::string Demonstration(const std::string& linkKeys) {
    return kPastTitles + linkKeys + "Enter\n";
}

const std::string kDriveA = "Enter\n";

// Checks a successful run as a whole: exit status, the closing message, the exact bytes of the
// file, and that no other entry, such as a half-finished copy, is listed with it.
void ExpectWritten(const ProgramRun& run, const ScratchDir& dir, const std::string& file) {
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "End of QL5CON\n");
    EXPECT_EQ(FileText(dir, "QL785.CFG"), file);
    EXPECT_EQ(EntriesOf(dir), std::vector<std::string>{"QL785.CFG"}) << "a file was left beside it";
}

// Counts exact matches of both text and position. The same word is drawn in several fields, so the
// position tells which field a refusal belongs to.
int TimesDrawn(const ProgramRun& run, int x, int y, const std::string& text) {
    const std::vector<LoggedText> texts = run.Texts();
    return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](const LoggedText& t) {
        return t.x == x && t.y == y && t.text == text;
    }));
}

TEST_F(Ql5con, TheSerialPortAnswerPicksTheSecondPortOnlyForTwo) {
    struct Case {
        const char* answer;
        const char* linkRecord;
    };
    // Only the integer part counts, so 2.9 is taken as 2 and gives the 6 of the second port. Every
    // other answer falls back to the 1 of the first port without being asked again. Esc does so
    // too, although at the other fields it ends the program.
    const Case cases[] = {
        {"\"2\"\nEnter\n", "    6    0    0    0A\r\n"},
        {"\"2.9\"\nEnter\n", "    6    0    0    0A\r\n"},
        {"\"1\"\nEnter\n", "    1    0    0    0A\r\n"},
        {"\"3\"\nEnter\n", "    1    0    0    0A\r\n"},
        {"Enter\n", "    1    0    0    0A\r\n"},
        {"Esc\n", "    1    0    0    0A\r\n"},
        {"\";2\"\nEnter\n", "    1    0    0    0A\r\n"},
        // 65538 is 2 in 16 bits; taken as a real it is no 2.
        {"\"65538\"\nEnter\n", "    1    0    0    0A\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Without this, a run that wrote nothing could pass on the file left by the case before.
        std::filesystem::remove(dir.Path() / "QL785.CFG");
        const ProgramRun run = RunQl5con(dir, Serial(c.answer) + kDriveA);
        ExpectWritten(run, dir, c.linkRecord + kCardRecord + kColourRow);
    }
}

TEST_F(Ql5con, TheBoardTypeGivesItsBaseAndAnUnknownTypeIsWrittenWithBaseZero) {
    struct Case {
        std::string board;
        const char* cardRecord;
        int invalidShown;
    };
    // The third column is the base and the fourth the type as typed: 0 gives 696, 1 gives 737, 2
    // gives 640, and other types give 0. A value of five characters fills its column, so -9999 and
    // 32767 follow the base 0 with no space between.
    const Case cases[] = {
        {Answer(""), "49152  696  696    0\r\n", 0},
        {Answer("1"), "49152  696  737    1\r\n", 0},
        {Answer("2"), "49152  696  640    2\r\n", 0},
        {Answer("7"), "49152  696    0    7\r\n", 0},
        {Answer("-9999"), "49152  696    0-9999\r\n", 0},
        {Answer("32767"), "49152  696    032767\r\n", 0},
        // Beyond 5 columns or 16 bits QL785 could not read the file back: asked again.
        {Answer("40000") + Answer("2"), "49152  696  640    2\r\n", 1},
        {Answer("-10000") + Answer("1e9") + Answer("0"), "49152  696  696    0\r\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        std::filesystem::remove(dir.Path() / "QL785.CFG");
        const ProgramRun run = RunQl5con(dir, National(c.board, Answer("8")) + kDriveA);
        // The counter's address 8 appears twice in the link record, as 64 + 8 = 72 and as 32 + 8 =
        // 40.
        ExpectWritten(run, dir,
                      "    2    0   72   40A\r\n" + std::string(c.cardRecord) + kColourRow);
        // The count shows how often the question was refused. In the last case -10000 needs six
        // columns and 1e9 is beyond 16 bits, so two refusals come before the 0 is accepted.
        EXPECT_EQ(TimesDrawn(run, 329, 125, "Invalid"), c.invalidShown);
    }
}

// Enter without typing at the board question keeps the shared 0 (board 0, base 696); Enter
// without typing at the address then takes that 0 too, which is refused.
TEST_F(Ql5con, EnterAtTheBoardAndAtTheAddressTakeTheSharedZero) {
    const ProgramRun run = RunQl5con(dir, National(Answer(""), Answer("") + Answer("8")) + kDriveA);
    ExpectWritten(run, dir, "    2    0   72   40A\r\n49152  696  696    0\r\n" + kColourRow);
    // One refusal stands at the counter's address: the untyped 0 is below the lowest address
    // allowed there, and the 8 after it is accepted.
    EXPECT_EQ(TimesDrawn(run, 60, 210, "Invalid"), 1);
}

TEST_F(Ql5con, TheCardWritesItsChipAndBothAddresses) {
    struct Case {
        std::string keys;
        std::string file;
    };
    // The link record starts with 3 for chip answer 0 and 5 for chip answer 1, followed by the
    // computer's address. The counter's address follows with 64 and with 32 added: 30 gives 94 and
    // 62, and 29.9 is cut to 29 and gives 93 and 61. The two Rights in the first cases move the
    // drive from A to C.
    const Case cases[] = {
        {Card(Answer("0"), Answer("0"), Answer("8")) + "Right\nRight\nEnter\n",
         "    3    0   72   40C\r\n" + kCardRecord + kColourRow},
        {Card(Answer("1"), Answer("0"), Answer("8")) + "Right\nRight\nEnter\n",
         "    5    0   72   40C\r\n" + kCardRecord + kColourRow},
        {Card(Answer("1"), Answer("30"), Answer("30")) + kDriveA,
         "    5   30   94   62A\r\n" + kCardRecord + kColourRow},
        // The computer's address left without typing takes the chip's answer, 1.
        {Card(Answer("1"), Answer(""), Answer("1")) + kDriveA,
         "    5    1   65   33A\r\n" + kCardRecord + kColourRow},
        // The integer part of a real answer; -0.5 is 0.
        {Card(Answer("0.7"), Answer("-0.5"), Answer("29.9")) + kDriveA,
         "    3    0   93   61A\r\n" + kCardRecord + kColourRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::filesystem::remove(dir.Path() / "QL785.CFG");
        ExpectWritten(RunQl5con(dir, c.keys), dir, c.file);
    }
}

TEST_F(Ql5con, AddressesOutsideTheirRangesAreRefusedAndAskedAgain) {
    struct Case {
        const char* what;
        std::string computer;
        std::string counter;
        int computerRefusals;
        int counterRefusals;
    };
    // The computer may have 0 to 30 and the counter 1 to 30, so 0 is accepted in one field and
    // refused in the other. The large values would wrap into the valid range if they were cut to
    // 16 bits before the check: 65536 would become 0.
    const Case cases[] = {
        {"computer 31, then 0", Answer("31") + Answer("0"), Answer("8"), 1, 0},
        {"computer -1, then 0", Answer("-1") + Answer("0"), Answer("8"), 1, 0},
        {"counter 0, then 8", Answer("0"), Answer("0") + Answer("8"), 0, 1},
        {"counter 31, then 8", Answer("0"), Answer("31") + Answer("8"), 0, 1},
        // 65544 is 8 in 16 bits.
        {"counter 65544, then 8", Answer("0"), Answer("65544") + Answer("8"), 0, 1},
        {"computer 65536, then 0", Answer("65536") + Answer("0"), Answer("8"), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir.Path() / "QL785.CFG");
        const ProgramRun run = RunQl5con(dir, Card(Answer("0"), c.computer, c.counter) + kDriveA);
        // The same file is expected in every case, because a refused answer must leave no trace in
        // what is written.
        ExpectWritten(run, dir, "    3    0   72   40A\r\n" + kCardRecord + kColourRow);
        // The computer's refusal is drawn at x 640 and the counter's at x 60, so a refusal shown
        // in the wrong field fails both counts.
        EXPECT_EQ(TimesDrawn(run, 640, 210, "Invalid"), c.computerRefusals);
        EXPECT_EQ(TimesDrawn(run, 60, 210, "Invalid"), c.counterRefusals);
        // Each refusal draws the outline's label again for the next try.
        EXPECT_EQ(TimesDrawn(run, 510, 210, "GPIB Address = "), 1 + c.computerRefusals);
        EXPECT_EQ(TimesDrawn(run, 60, 210, "GPIB Address = "), 1 + c.counterRefusals);
    }
}

TEST_F(Ql5con, F1ChoosesDemonstrationModeWhereverTheMarkerIs) {
    // Up from the first link wraps to the card, so these scripts press F1 with the marker on each
    // of the three links. The record must hold 4 and zero addresses, with nothing of the link
    // under the marker.
    for (const char* keys : {"F1\n", "Down\nF1\n", "Down\nDown\nF1\n", "Up\nF1\n"}) {
        SCOPED_TRACE(keys);
        std::filesystem::remove(dir.Path() / "QL785.CFG");
        const ProgramRun run = RunQl5con(dir, Demonstration(keys) + kDriveA);
        ExpectWritten(run, dir, "    4    0    0    0A\r\n" + kCardRecord + kColourRow);
    }
}

// The runner asks for a final screenshot (end.png): it is the last picture, the drive screen's.
TEST_F(Ql5con, AHeadlessRunWritesItsFinalScreenshot) {
    const ProgramRun run = RunQl5con(dir, Demonstration("F1\n") + kDriveA);
    // The run must have succeeded before the picture is looked at. A missing end.png makes
    // file_size throw, which fails the test as well.
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_GT(std::filesystem::file_size(dir.Path() / "end.png"), 0u);
}

TEST_F(Ql5con, TheLinkAndTheDriveChoicesWrapAround) {
    struct Case {
        std::string keys;
        const char* linkRecord;
    };
    // Up from the serial link lands on the card, and three Downs come back to the serial link. The
    // drive row starts on A: Left gives D, a second Left gives C, and four Rights come round to A
    // again.
    const Case cases[] = {
        {Card(Answer("0"), Answer("0"), Answer("8"), "Up\n") + kDriveA,
         "    3    0   72   40A\r\n"},
        {Serial(Answer("1"), "Down\nDown\nDown\n") + kDriveA, "    1    0    0    0A\r\n"},
        {Demonstration("F1\n") + "Left\nEnter\n", "    4    0    0    0D\r\n"},
        {Demonstration("F1\n") + "Left\nLeft\nEnter\n", "    4    0    0    0C\r\n"},
        {Demonstration("F1\n") + "Right\nEnter\n", "    4    0    0    0B\r\n"},
        {Demonstration("F1\n") + "Right\nRight\nRight\nRight\nEnter\n",
         "    4    0    0    0A\r\n"},
        // Keys that are not choices change nothing.
        {Demonstration("F1\n") + "Right\nUp\n\"x\"\nF2\nEnter\n", "    4    0    0    0B\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::filesystem::remove(dir.Path() / "QL785.CFG");
        ExpectWritten(RunQl5con(dir, c.keys), dir, c.linkRecord + kCardRecord + kColourRow);
    }
}

TEST_F(Ql5con, TheColourRowIsTheDisplays) {
    struct Case {
        const char* display;
        const std::string& row;
    };
    // The mono flag decides the row, not the size: 720x348 appears with and without it and gets
    // different rows.
    const Case cases[] = {
        {"720x348-mono", kTwoColourRow},
        {"640x480", kColourRow},
        {"720x348", kColourRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        std::filesystem::remove(dir.Path() / "QL785.CFG");
        const ProgramRun run =
            RunQl5con(dir, Demonstration("F1\n") + kDriveA, std::string("--display ") + c.display);
        ExpectWritten(run, dir, "    4    0    0    0A\r\n" + kCardRecord + c.row);
    }
}

// Every Esc, a key script that runs out, and so a window that closes, leave the old file as it
// was and add nothing beside it.
TEST_F(Ql5con, EveryEndWithoutWritingLeavesTheOldFileAsItWas) {
    struct Case {
        const char* what;
        std::string keys;
        int status;
        const char* output;
    };
    // Esc at a screen that only waits for a key prints the abort line, while Esc at a choice or an
    // input field prints the normal closing line. Both end with status 1, so a caller can still
    // tell that nothing was written. A script that runs out has its own status, 7, and one more
    // line.
    const char* ended = "End of QL5CON\n";
    const char* aborted = "Program Aborted\n";
    const char* ranOut = "Key script finished\nProgram Aborted\n";
    const Case cases[] = {
        {"Esc at the title", "Esc\n", 1, aborted},
        {"Esc at the explanation", "Enter\nEsc\n", 1, aborted},
        {"Esc at the link choice", kPastTitles + "Down\nEsc\n", 1, ended},
        {"Esc at the serial port's wait", Serial(Answer("2"), "", "Esc\n"), 1, aborted},
        {"Esc at the demonstration's wait", kPastTitles + "F1\nEsc\n", 1, aborted},
        {"Esc at the board's address", National(Answer("1"), "\"8\"\nEsc\n"), 1, ended},
        {"Esc at the chip", Card("Esc\n", "", ""), 1, ended},
        {"Esc at the computer's address", Card(Answer("1"), "Esc\n", ""), 1, ended},
        {"Esc at the counter's address after a refusal",
         Card(Answer("1"), Answer("0"), Answer("0") + "Esc\n"), 1, ended},
        {"Esc at the drive", Demonstration("F1\n") + "Right\nEsc\n", 1, ended},
        {"the script ends at the title", "", 7, ranOut},
        {"the script ends in the address field", Card(Answer("0"), "\"1\"\n", ""), 7, ranOut},
        {"the script ends at the drive", Demonstration("F1\n"), 7, ranOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old file is put back for each case, so damage done by one case cannot hide or cause
        // a failure in the next.
        dir.Write("QL785.CFG", kOldFile);
        const ProgramRun run = RunQl5con(dir, c.keys);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(FileText(dir, "QL785.CFG"), kOldFile);
        EXPECT_EQ(EntriesOf(dir), std::vector<std::string>{"QL785.CFG"});
        // The writing screen must not have been reached at all. An unchanged file alone would not
        // show that, since a write could have been started and failed.
        EXPECT_FALSE(run.Drew("Writing QL785.CFG"));
        EXPECT_TRUE(run.Logged("screen text")) << "graphics are left before the message";
    }
}

// A file that cannot be written ends with one line naming it and the reason, shows no "DONE",
// and leaves what stood there as it was.
TEST_F(Ql5con, AFailedWriteShowsNoDoneAndLeavesTheOldFile) {
    const std::string keys = Demonstration("F1\n") + kDriveA;
    {
        // The failure comes after the writing screen is up, so its text is drawn but DONE is not.
        // The old file is still whole and alone, so a failed attempt may neither cut it short nor
        // leave a partial file beside it.
        SCOPED_TRACE("no room for the new file");
        dir.Write("QL785.CFG", kOldFile);
        const ProgramRun run = RunQl5conWithoutRoom(dir, keys);
        EXPECT_EQ(run.status, 3) << run.output;
        EXPECT_EQ(run.output, "QL785.CFG cannot be written: File too large\n");
        EXPECT_TRUE(run.Drew("Writing QL785.CFG"));
        EXPECT_FALSE(run.Drew("DONE"));
        EXPECT_EQ(FileText(dir, "QL785.CFG"), kOldFile);
        EXPECT_EQ(EntriesOf(dir), std::vector<std::string>{"QL785.CFG"});
    }
    {
        SCOPED_TRACE("a directory of that name");
        // The file from the block above has to go first, because a directory cannot be created
        // over a regular file of the same name.
        std::filesystem::remove(dir.Path() / "QL785.CFG");
        std::filesystem::create_directory(dir.Path() / "QL785.CFG");
        // A file inside shows that the directory was neither replaced nor emptied by the attempt.
        dir.Write("QL785.CFG/inside", kOldFile);
        const ProgramRun run = RunQl5con(dir, keys);
        EXPECT_EQ(run.status, 3) << run.output;
        EXPECT_EQ(run.output, "QL785.CFG cannot be written: it is a directory\n");
        EXPECT_FALSE(run.Drew("DONE"));
        EXPECT_EQ(FileText(dir, "QL785.CFG/inside"), kOldFile);
        EXPECT_EQ(EntriesOf(dir), (std::vector<std::string>{"QL785.CFG", "QL785.CFG/inside"}));
    }
}

// The texts of each screen in the order drawn, each at its place; the texts of the input field
// (its cursor and the characters typed) between them are left out, but for the first character
// typed, which shows where the field starts.
struct Placed {
    int x;
    int y;
    std::string text;
    // Compares the position along with the text, so the right words at the wrong place are no
    // match.
    bool operator==(const Placed&) const = default;
};

// Looks for the wanted texts as a subsequence of everything drawn: a text that is not the next one
// wanted is passed over. Taking the earliest match each time is enough, because it leaves the most
// texts for the rest. A text listed twice, such as a label drawn again after a refusal, must also
// be drawn twice.
void ExpectDrawnInOrder(const ProgramRun& run, const std::vector<Placed>& wanted) {
    size_t next = 0;
    for (const LoggedText& t : run.Texts()) {
        if (next < wanted.size() && Placed{t.x, t.y, t.text} == wanted[next]) {
            ++next;
        }
    }
    // The message is built only on failure, when next is still below the size, so the element it
    // names exists.
    ASSERT_EQ(next, wanted.size()) << "not drawn: \"" << wanted[next].text << "\" at ("
                                   << wanted[next].x << ", " << wanted[next].y << ")";
}

// The doubled backslash makes four plain characters, which is how the log shows a control code
// drawn as an arrow. The gap after "Use" leaves room for one: the text starts at x 108 and
// characters are 9 pixels wide, so the fifth cell is at 108 + 4 * 9 = 144, where the arrow is
// drawn.
const std::vector<Placed> kOpeningTexts{
    {239, 110, "QL785 Configuration Program"},
    {248, 130, "(c) 2026 QL785 Developers"},
    {279, 150, "Link Configuration"},
    {248, 180, "Press any Key to Continue"},
    {185, 80, "This program creates the file QL785.CFG"},
    {153, 100, "This file must on the same drive and directory"},
    {167, 115, "as the QL785.EXE file before running QL785."},
    {248, 140, "Press Any Key to Continue"},
    {108, 90, "Use   Key to Select QL530 - Computer Communications Path"},
    {144, 90, "\\x12"},
    {189, 105, "(Type F1 to Select Demonstration Mode)"},
    {270, 140, "Type <CR> When Ready"},
    {75, 270, "QL530"},
    {320, 185, "RS-232"},
    {210, 250, "National Instruments GPIB Card"},
    {230, 325, "Capital Equipment GPIB Card"},
    {350, 170, "\\x19"},
};

// These close every successful run. DONE is last, so finding the whole list also shows that the
// writing screen was finished.
const std::vector<Placed> kDriveTexts{
    {158, 80, "Now Select Default Disk Drives for DATA files"},
    {131, 100, "This is Not Necessarily the Drive the Program is on"},
    {450, 290, "Default Drive ="},
    {600, 290, "A"},
    {630, 290, "B"},
    {660, 290, "C"},
    {690, 290, "D"},
    {284, 90, "Writing QL785.CFG"},
    {342, 120, "DONE"},
};

// Takes the first list by value, so the shared constants stay as they are. The element type comes
// from the first argument, which lets the second be a plain braced list.
template <class T>
std::vector<T> Joined(std::vector<T> first, const std::vector<T>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

TEST_F(Ql5con, EveryTextIsAtItsPlace) {
    struct Case {
        const char* link;
        std::string keys;
        std::vector<Placed> texts;
    };
    // A blank at the marker's place stands for the arrow being erased when the marker moves or the
    // screen is left. Typed characters start right behind their prompt: "Enter 0,1,2 => " has 15
    // characters, so the field begins at 293 + 15 * 9 = 428. Of a refused 70000 only the 7 is
    // listed there, then Invalid, then the question again and the 1 of the second try.
    const Case cases[] = {
        {"serial",
         Serial(Answer("2")),
         {{350, 170, " "},
          {320, 249, "RS-232"},
          {113, 100, "Should the Program Use the COM1: (1) or COM2: (2) Port?"},
          {240, 140, "Enter 1 or 2 => "},
          {384, 140, "2"},
          {270, 140, "Type <CR> When Ready"},
          {126, 90, "Make Sure the  QL530 is Set for 19.2 Kbaud Operation"}}},
        {"board",
         National(Answer("70000") + Answer("1"), Answer("0") + Answer("8")),
         {{350, 170, " "},
          {350, 235, "\\x19"},
          {350, 235, " "},
          {261, 90, "Type of National Card:"},
          {243, 110, "(0) PC2  (1) PC2A  (2) PC3"},
          {293, 140, "Enter 0,1,2 => "},
          {428, 140, "7"},
          {329, 125, "Invalid"},
          {261, 90, "Type of National Card:"},
          {428, 140, "1"},
          {158, 90, "Make sure the device name entered with IBCONF"},
          {176, 105, "corresponding to this address is 'QL530'."},
          {167, 123, "See National Instruments Manual for Details"},
          {185, 70, "Now Enter the GPIB Address of the QL530"},
          {60, 210, "GPIB Address = "},
          {195, 210, "0"},
          {60, 210, "Invalid"},
          {60, 210, "GPIB Address = "},
          {195, 210, "8"}}},
        {"card",
         Card(Answer("1"), Answer("31") + Answer("0"), Answer("8")),
         {{350, 310, "\\x19"},
          {350, 310, " "},
          {230, 249, "Capital Equipment GPIB Card"},
          {150, 65, "Is this an old CEC card with the TMS 9914A Chip?"},
          {150, 80, "(Board # 01000-00200) If so enter 0"},
          {150, 100, "Or is this a new CEC card with the NEC 7210 Chip?"},
          {150, 115, "(Board # 01000-00300) If so enter 1"},
          {240, 140, "Enter 0 or 1 => "},
          {384, 140, "1"},
          {192, 100, "Enter a GPIB Address for the Computer."},
          {510, 210, "GPIB Address = "},
          {645, 210, "3"},
          {640, 210, "Invalid"},
          {510, 210, "GPIB Address = "},
          {645, 210, "0"},
          {185, 100, "Now Enter the GPIB Address of the QL530"},
          {60, 210, "GPIB Address = "},
          {195, 210, "8"}}},
        {"demonstration",
         Demonstration("F1\n"),
         {{350, 170, " "},
          {198, 70, "You Have Selected Demonstration Mode"},
          {95, 90, "The Program Will Not Communicate With a QL530 in This Mode"},
          {265, 254, "No Communications"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        std::filesystem::remove(dir.Path() / "QL785.CFG");
        const ProgramRun run = RunQl5con(dir, c.keys + kDriveA);
        EXPECT_EQ(run.status, 0) << run.output;
        // The opening and drive texts are the same for every link, so only the part between them
        // changes from case to case.
        ExpectDrawnInOrder(run, Joined(Joined(kOpeningTexts, c.texts), kDriveTexts));
    }
}

struct Picture {
    int width = 0;
    std::vector<uint8_t> rgb;
    // Pixels lie row by row in three bytes each, with no gap between rows. With a width of 720,
    // the point (56, 100) starts at byte (100 * 720 + 56) * 3 = 216168. A pixel is lit when its
    // colour is anything but pure black.
    bool Lit(int x, int y) const {
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3;
        return rgb[at] != 0 || rgb[at + 1] != 0 || rgb[at + 2] != 0;
    }
};

Picture ReadPicture(const std::filesystem::path& path) {
    png_image image{};
    // libpng's simplified reader requires a zeroed structure with the version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        ADD_FAILURE() << "not a PNG: " << path;
        return picture;
    }
    // The format must be set before the size is computed, because PNG_IMAGE_SIZE depends on the
    // bytes per pixel. Whatever the file holds is then converted to RGB on reading.
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for tightly packed rows, which the index in Lit relies on.
    EXPECT_NE(png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr), 0);
    picture.width = static_cast<int>(image.width);
    return picture;
}

struct Spot {
    const char* what;
    int x;
    int y;
    bool lit;
};

// Dark spots are checked as well as lit ones, so parts that should have been erased are noticed.
void ExpectSpots(const Picture& picture, const std::vector<Spot>& spots) {
    for (const Spot& s : spots) {
        EXPECT_EQ(picture.Lit(s.x, s.y), s.lit) << s.what << " at (" << s.x << ", " << s.y << ")";
    }
}

// The link screen with the marker moved to the middle card; once a card is chosen only the
// counter, the middle line and the middle card are left of the sketch.
TEST_F(Ql5con, TheSketchShowsTheThreeLinksAndKeepsTheMiddleCard) {
    const ProgramRun run =
        RunQl5con(dir, kPastTitles + "Down\nscreenshot link.png\nEnter\nscreenshot board.png\n");
    // The script has no keys left at the board question, which gives status 7. Both pictures have
    // been taken by then.
    ASSERT_EQ(run.status, 7) << run.output;
    // These spots must look the same in both pictures. The dark one, between two lit ones, shows
    // that the box has a double edge with a gap.
    const std::vector<Spot> common{
        {"the box's edge", 50, 50, true},
        {"the line cleared inside the box", 54, 100, false},
        {"the box inside that line", 56, 100, true},
        {"the counter's outline", 50, 243, true},
        {"the counter's dial", 110, 249, true},
        {"the middle line", 300, 253, true},
        {"the middle card", 500, 240, true},
        {"a pin of the middle card", 505, 253, true},
    };
    // On the link screen all three links are drawn. The marker now covers part of the middle
    // label, and the place where it started, over the upper label, is blank.
    ExpectSpots(ReadPicture(dir.Path() / "link.png"),
                Joined(common, {{"the upper line", 300, 188, true},
                                {"the upper line's start", 180, 248, true},
                                {"the upper line's rise", 200, 235, true},
                                {"the lower line's start", 180, 258, true},
                                {"the lower line", 300, 328, true},
                                {"the upper card", 600, 170, true},
                                {"the lower card", 600, 330, true},
                                {"the marker's cell over the middle label", 351, 225, true},
                                {"the blank left over the upper label", 351, 160, false}}));
    // The same points as above, but now dark: the other two lines, their cards and the marker have
    // been wiped off the sketch.
    ExpectSpots(ReadPicture(dir.Path() / "board.png"),
                Joined(common, {{"the upper line", 300, 188, false},
                                {"the upper line's start", 180, 248, false},
                                {"the upper line's rise", 200, 235, false},
                                {"the lower line's start", 180, 258, false},
                                {"the lower line", 300, 328, false},
                                {"the upper card", 600, 170, false},
                                {"the lower card", 600, 330, false},
                                {"the marker", 351, 225, false}}));
}

}  // namespace
