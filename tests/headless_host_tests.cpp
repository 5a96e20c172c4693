/*
 * Runs the headless host on short key scripts and checks the keys it delivers, the pictures and
 * event log it writes, and how a run ends. A test builds the host from a script and options, hands
 * it pictures and notes, and polls TakeKey, which works through the script and throws a HostEnd
 * when the script is over, something fails or a stop is requested. Time is virtual unless a case
 * asks for the real clock, so tick numbers can be compared exactly. A log in a regular file must
 * be read after Finish, because its new content appears there only then.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gfx/gfx.h"
#include "host/headless_host.h"
#include "host/host_options.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/png_pixels.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWaitForKey = 1;

// Each test gets a scratch directory of its own, so files and directory listings of one test
// cannot disturb another.
class HeadlessHostTest : public testing::Test {
  protected:
    std::string PathOf(const std::string& name) const { return dir_.PathOf(name); }

    HeadlessOptions WithLog() const {
        HeadlessOptions options;
        options.eventsPath = PathOf("events.log");
        return options;
    }

    // Reads the file afresh on each call. A log that does not exist gives an empty list, so tests
    // check the number of lines before they index into them.
    std::vector<std::string> LogLines() const {
        std::ifstream in(PathOf("events.log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    std::string Slurp(const std::string& name) const { return dir_.Read(name); }

    // What the directory holds: a temporary file left behind shows here.
    std::vector<std::string> Entries() const { return dir_.Entries(); }

    ScratchDir dir_{"headless"};
};

using Names = std::vector<std::string>;

// Polls until a key comes, as a waiting read does; returns it.
GfxEvent NextKey(HeadlessHost& host) {
    GfxEvent event;
    // The loop has no limit of its own: it ends with a key or with the HostEnd that TakeKey
    // throws.
    while (!host.TakeKey(event)) {
    }
    return event;
}

// Polls until the host throws its end and returns a copy of it; keys that come on the way are
// dropped. The limit of 100000 polls turns a host that does not end into a failed test instead of
// a hang.
HostEnd EndOf(HeadlessHost& host) {
    GfxEvent event;
    try {
        for (int i = 0; i < 100000; ++i) {
            host.TakeKey(event);
        }
    } catch (const HostEnd& end) {
        return end;
    }
    // FAIL would not compile here, because it returns without a value; so the failure is noted and
    // an empty end returned.
    ADD_FAILURE() << "the script never ended";
    return {};
}

Palette TestPalette() {
    // Entries not set below stay zero and so show as black, which is what an untouched pixel is
    // compared with.
    Palette palette{};
    palette[1] = {255, 0, 0};
    palette[2] = {0, 128, 255};
    palette[15] = {255, 255, 255};
    return palette;
}

TEST_F(HeadlessHostTest, KeysAreStampedWithTheTickOfDelivery) {
    HeadlessHost host("F1\nwait 10\nF2\n", HeadlessOptions{});
    GfxEvent first = NextKey(host);
    // The scan code is in the high byte and the character in the low one; a function key has
    // character 0.
    EXPECT_EQ(first.KeyWord(), (59 << 8));
    EXPECT_EQ(first.stamp, 0);

    // Moves the clock past 65536 ticks, because a stamp keeps just the low sixteen bits. The wait
    // begins at tick 65539 and the key comes at 65549, so its stamp is 13.
    host.Clock().SleepFor(65536LL * kMicrosecondsPerTick + 3 * kMicrosecondsPerTick);
    uint32_t waitBegins = host.Ticks();
    GfxEvent event;
    while (!host.TakeKey(event)) {
        // Stops the test if the wait overruns; the loop would otherwise go on until the script
        // ended.
        ASSERT_LT(host.Ticks(), waitBegins + 11) << "the wait never ended";
    }
    // The wait counts from the poll that reaches it, not from the key before it: the long sleep in
    // between does not shorten it.
    EXPECT_EQ(host.Ticks() - waitBegins, 10u);
    EXPECT_EQ(event.KeyWord(), (60 << 8));
    EXPECT_EQ(event.stamp, (waitBegins + 10) & 0xFFFF);
}

TEST_F(HeadlessHostTest, WaitPassesItsTicksWithNoKey) {
    HeadlessHost host("wait 18\n\"x\"\n", HeadlessOptions{});
    GfxEvent event;
    int polls = 0;
    // The 988 empty polls bring the clock to 988 ms, just short of the 18th tick, and the poll
    // after them delivers the key. That poll is not counted.
    while (!host.TakeKey(event)) {
        ++polls;
        EXPECT_LT(host.Ticks(), 18u);
    }
    EXPECT_EQ(host.Ticks(), 18u);
    EXPECT_EQ(event.charCode, 'x');
    // 1 ms a poll: the 18th tick begins at 988.65 ms.
    EXPECT_EQ(polls, 988);
}

TEST_F(HeadlessHostTest, PollsAndIdleCostVirtualTime) {
    HeadlessHost host("wait 1000\n", HeadlessOptions{});
    GfxEvent event;
    // Each empty poll costs 1 ms, so 250 of them make 250000 microseconds. Without that cost a
    // program that polls for a key would stand still in virtual time.
    for (int i = 0; i < 250; ++i) {
        EXPECT_FALSE(host.TakeKey(event));
    }
    EXPECT_EQ(host.Clock().Microseconds(), 250000);
    // Idle takes milliseconds: 40 of them add 40000 microseconds.
    host.Idle(40);
    EXPECT_EQ(host.Clock().Microseconds(), 290000);
    host.WaitForNextTick();
    // 290 ms lies between ticks 5 and 6, so the wait ends exactly where tick 6 begins and not a
    // whole tick later.
    EXPECT_EQ(host.Clock().Microseconds(), 6 * kMicrosecondsPerTick);
}

TEST_F(HeadlessHostTest, OneKeyPerRoundOfPollsThenTheScriptEnds) {
    HeadlessHost host("\"ab\"\n", HeadlessOptions{});
    GfxEvent event;
    ASSERT_TRUE(host.TakeKey(event));
    EXPECT_EQ(event.charCode, 'a');
    // An empty look separates two keys, so a caller that reads until the keyboard is empty gets
    // one key at a time.
    EXPECT_FALSE(host.TakeKey(event));
    ASSERT_TRUE(host.TakeKey(event));
    EXPECT_EQ(event.charCode, 'b');
    EXPECT_EQ(event.scanCode, 48);
    // The last key is followed by an empty look too; the script ends at the look after that.
    EXPECT_FALSE(host.TakeKey(event));
    try {
        host.TakeKey(event);
        FAIL() << "the script should have ended";
    } catch (const HostEnd& end) {
        EXPECT_EQ(end.kind, HostEndKind::ScriptEnded);
        EXPECT_EQ(end.lines, std::vector<std::string>{"Key script finished"});
    }
}

TEST_F(HeadlessHostTest, ScreenshotWritesTheShownPictureInDevicePixels) {
    Surface picture(640, 480);
    picture.At(0, 0) = 1;
    picture.At(639, 479) = 2;
    picture.At(320, 17) = 15;
    Palette palette = TestPalette();
    HeadlessHost host("screenshot " + PathOf("shot.png") + "\nF3\n", WithLog());
    // Refresh hands over a picture that the host goes on looking at, so the surface has to outlive
    // its use by the host.
    host.Refresh(picture, palette, 1);
    picture.At(1, 0) = 15;  // drawn after the refresh, before the shot: the live page counts

    // The screenshot line delivers no key itself, so by the time F3 arrives the picture has been
    // written.
    EXPECT_EQ(NextKey(host).scanCode, 61);
    const RgbImage png = ReadPng(PathOf("shot.png"));
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    auto pixel = [&](int x, int y) {
        // Three bytes per pixel, rows from the top: pixel (320, 17) starts at (17 * 640 + 320) * 3
        // = 33600.
        size_t at = (static_cast<size_t>(y) * 640 + x) * 3;
        return std::vector<int>{png.rgb[at], png.rgb[at + 1], png.rgb[at + 2]};
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(1, 0), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(pixel(639, 479), (std::vector<int>{0, 128, 255}));
    EXPECT_EQ(pixel(320, 17), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(pixel(5, 5), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(host.Finish(0, {}).ok);
    EXPECT_EQ(LogLines().front(), "0 screenshot \"" + PathOf("shot.png") + "\"");
}

TEST_F(HeadlessHostTest, ScreenshotBeforeAnyPictureWritesNothing) {
    // There is no Refresh before the script line runs. The line is then passed over without an
    // error and leaves a log line ending in none.
    HeadlessHost host("screenshot " + PathOf("early.png") + "\nF1\n", WithLog());
    EXPECT_EQ(NextKey(host).scanCode, 59);
    EXPECT_FALSE(fs::exists(PathOf("early.png")));
    EXPECT_TRUE(host.Finish(0, {}).ok);
    EXPECT_EQ(LogLines().front(), "0 screenshot \"" + PathOf("early.png") + "\" none");
}

TEST_F(HeadlessHostTest, UnwritableScreenshotEndsTheProgram) {
    Surface picture(720, 348);
    Palette palette = TestPalette();
    HeadlessHost host("F1\nscreenshot " + PathOf("missing/dir/shot.png") + "\n", HeadlessOptions{});
    host.Refresh(picture, palette, 1);
    // Takes F1 first, so the failure belongs to the second line of the script and the message has
    // to say so.
    NextKey(host);
    HostEnd end = EndOf(host);
    EXPECT_EQ(end.kind, HostEndKind::Failed);
    ASSERT_EQ(end.lines.size(), 1u);
    EXPECT_EQ(end.lines[0], "Key script line 2: Cannot write " + PathOf("missing/dir/shot.png") +
                                ": No such file or directory");
}

TEST_F(HeadlessHostTest, FinishWritesTheLastGraphicsPictureAndTheEnd) {
    Surface page0(720, 348);
    Surface page1(720, 348);
    page1.At(10, 10) = 1;
    Palette palette = TestPalette();
    HeadlessOptions options = WithLog();
    // This path is for the picture at the end of the run and is independent of screenshot lines in
    // the script.
    options.screenshotPath = PathOf("final.png");
    HeadlessHost host("wait 2\n", options);
    host.Refresh(page0, palette, 1);
    host.Refresh(page1, palette, 2);
    // Leaves graphics before the end. The final picture must still be the one refreshed last,
    // page1, and not page0.
    host.TextScreen();
    HostEnd end = EndOf(host);
    // Taken before Finish, which writes the end line; so the log shows the screenshot first and
    // the end last.
    EXPECT_TRUE(host.WriteFinalScreenshot().ok);
    EXPECT_TRUE(host.Finish(7, end.lines).ok);

    const RgbImage png = ReadPng(PathOf("final.png"));
    ASSERT_EQ(png.width, 720);
    ASSERT_EQ(png.height, 348);
    // The red byte of pixel (10, 10), at index 21630. That pixel is set on page1 alone, so it
    // tells the two pages apart.
    EXPECT_EQ(png.rgb[(10 * 720 + 10) * 3], 255);
    std::vector<std::string> lines = LogLines();
    // Three lines in all: the two refreshes are not logged.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "0 screen text");
    EXPECT_EQ(lines[1], "2 screenshot \"" + PathOf("final.png") + "\"");
    EXPECT_EQ(lines[2], "2 end 7 \"Key script finished\"");
}

TEST_F(HeadlessHostTest, EventLogLinesAndEscapes) {
    HeadlessHost host("wait 3\nCtrl+F1\n", WithLog());
    host.NotePage(PageRole::Display, 256);
    host.NotePage(PageRole::Draw, 257);
    host.NoteString(2, 13, 15, "F1: Scan   F2:Setup");
    // The length of 8 covers the bytes of the literal, and the zero byte is added apart. Quote,
    // backslash, control bytes and bytes from 0x7f up must come out as \x and two hex digits, so a
    // log line cannot be broken by what it quotes.
    host.NoteString(5, 13, 4, std::string("a\"b\\c\x01\xb3\x7f", 8) + std::string(1, '\0'));
    // Reading the key lets the three ticks of the wait pass, so the lines from here on are stamped
    // 3 and those before it 0.
    NextKey(host);
    host.Beep();
    host.Finish(0, {"End of QL785 program", "tab\there"});
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "0 page display 256",
                              "0 page draw 257",
                              "0 text 2 13 15 \"F1: Scan   F2:Setup\"",
                              "0 text 5 13 4 \"a\\x22b\\x5cc\\x01\\xb3\\x7f\\x00\"",
                              "3 key 0 94",
                              "3 beep",
                              "3 end 0 \"End of QL785 program\" \"tab\\x09here\"",
                          }));
}

TEST_F(HeadlessHostTest, ScriptErrorAndUnwritableLogAreUsageEnds) {
    try {
        HeadlessHost host("F1\nNoSuchKey\n", HeadlessOptions{});
        FAIL() << "the script error was not reported";
    } catch (const HostEnd& end) {
        EXPECT_EQ(end.kind, HostEndKind::Failed);
        EXPECT_EQ(end.lines,
                  std::vector<std::string>{"Key script line 2: unknown key name \"NoSuchKey\""});
    }
    HeadlessOptions options;
    // The log's path is tried at construction as well, so a wrong path shows at the start and not
    // after the run.
    options.eventsPath = PathOf("no/such/dir/events.log");
    try {
        HeadlessHost host("F1\n", options);
        FAIL() << "the unwritable log was not reported";
    } catch (const HostEnd& end) {
        EXPECT_EQ(end.kind, HostEndKind::Failed);
    }
}

TEST_F(HeadlessHostTest, TheGraphicsLayerReadsOneScriptKeyAtATime) {
    HeadlessHost host("\"ab\"\nscreenshot " + PathOf("menu.png") + "\n", WithLog());
    Gfx gfx(DisplayKind::Colour640x480, host);
    GfxInitGraphics(gfx, -GfxDetectDisplay(gfx));
    GfxSetDisplayPage(gfx, kGraphicsPage0);
    GfxSetEventCapture(gfx, 1);
    GfxEvent event;
    ASSERT_EQ(GfxReadEvent(gfx, kWaitForKey, event), 1);
    EXPECT_EQ(event.charCode, 'a');
    // The second key must still be in the script. If the layer had fetched it ahead, its log line
    // would come before the drawing that answers the first.
    EXPECT_TRUE(gfx.queue.empty());
    GfxSetPenColor(gfx, 15);
    GfxMoveTo(gfx, 10, 20);
    GfxDrawString(gfx, "ab");
    ASSERT_EQ(GfxReadEvent(gfx, kWaitForKey, event), 1);
    EXPECT_EQ(event.charCode, 'b');
    try {
        // This read reaches the screenshot line, which writes the picture, and then the end of the
        // script.
        GfxReadEvent(gfx, kWaitForKey, event);
        FAIL() << "the script should have ended";
    } catch (const HostEnd& end) {
        EXPECT_EQ(end.kind, HostEndKind::ScriptEnded);
    }
    const RgbImage png = ReadPng(PathOf("menu.png"));
    EXPECT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    // "ab" drawn after the last refresh (baseline at device (8, 27)) is in the picture, alone.
    int lit = 0;
    // The box covers rows 0 to 40 and columns 8 to 25: two characters of 8 pixels and a margin of
    // 2.
    for (int y = 0; y <= 40; ++y) {
        for (int x = 8; x < 8 + 2 * 8 + 2; ++x) {
            lit += png.rgb[(static_cast<size_t>(y) * 640 + x) * 3] != 0;
        }
    }
    EXPECT_GT(lit, 5);
    // Pen 15 is white, so a lit pixel gives three bytes of 0xFF. If the whole picture holds just 3
    // * lit of them, nothing white stands outside the box.
    EXPECT_EQ(std::count(png.rgb.begin(), png.rgb.end(), 0xFF), 3 * lit);
    EXPECT_TRUE(host.Finish(7, {}).ok);
    std::vector<std::string> lines = LogLines();
    // The sixth line is the end line from Finish; its text is checked in other tests.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "0 page display 256");
    EXPECT_EQ(lines[1], "0 key 97 30");
    EXPECT_EQ(lines[2], "0 text 10 20 15 \"ab\"");
    EXPECT_EQ(lines[3], "0 key 98 48");
    EXPECT_EQ(lines[4], "0 screenshot \"" + PathOf("menu.png") + "\"");
}

TEST_F(HeadlessHostTest, AScreenshotThatFailsLeavesTheFileThatWasThere) {
    // The temporary stream is closed at the end of the statement, so the old file is complete
    // before the host is made.
    std::ofstream(PathOf("shot.png")) << "the picture of an earlier run";
    Surface picture(720, 348);
    Palette palette = TestPalette();
    HeadlessHost host("screenshot " + PathOf("shot.png") + "\n", HeadlessOptions{});
    host.Refresh(picture, palette, 1);
    HostEnd end;
    {
        // The limit lasts for this block alone; the comparisons and the second host below need
        // normal writing again.
        const FileSizeLimit limit(64);  // the PNG cannot be written whole
        end = EndOf(host);
    }
    EXPECT_EQ(end.kind, HostEndKind::Failed);
    EXPECT_EQ(end.lines, std::vector<std::string>{"Key script line 1: Cannot write " +
                                                  PathOf("shot.png") + ": File too large"});
    // The failed picture must not touch the old one, so the target may be replaced only once the
    // new file is whole. The listing also shows that no partial file stays behind.
    EXPECT_EQ(Slurp("shot.png"), "the picture of an earlier run");
    EXPECT_EQ(Entries(), Names{"shot.png"});

    HeadlessHost again("screenshot " + PathOf("shot.png") + "\n", HeadlessOptions{});
    again.Refresh(picture, palette, 1);
    EXPECT_EQ(EndOf(again).kind, HostEndKind::ScriptEnded);
    EXPECT_EQ(ReadPng(PathOf("shot.png")).width, 720) << "a whole picture replaces the file";
    EXPECT_EQ(Entries(), Names{"shot.png"});
}

// A screenshot target that is not a regular file; returns the path to give.
struct SpecialTarget {
    // Also serves as the name of the test instance, so it must be unique and use characters
    // GoogleTest accepts in names.
    const char* what;
    // Called inside the test, because the scratch directory does not exist yet when the list of
    // cases is built.
    std::function<std::string(const fs::path& dir)> make;
    // The expected tail of the message, after the path and a colon.
    const char* reason;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const SpecialTarget& c, std::ostream* out) {
    *out << c.what;
}

class HeadlessScreenshotRefuses : public HeadlessHostTest,
                                  public testing::WithParamInterface<SpecialTarget> {};

TEST_P(HeadlessScreenshotRefuses, TargetsThatAreNotRegularFilesAndLeavesThemAlone) {
    const std::string target = GetParam().make(dir_.Path());
    struct stat before {};
    // lstat looks at a link itself and not at what it points to, so a link replaced by a file
    // would show.
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);
    Surface picture(720, 348);
    Palette palette = TestPalette();
    HeadlessOptions options;
    // The same target is given both ways, to the script line and to the final screenshot, because
    // both have to refuse it.
    options.screenshotPath = target;
    HeadlessHost host("screenshot " + target + "\n", options);
    host.Refresh(picture, palette, 1);

    const HostEnd end = EndOf(host);
    EXPECT_EQ(end.kind, HostEndKind::Failed);
    const std::string refusal = "Cannot write " + target + ": " + GetParam().reason;
    EXPECT_EQ(end.lines, std::vector<std::string>{"Key script line 1: " + refusal});
    // The final screenshot returns its failure instead of throwing it, and the message has no
    // script line in front.
    EXPECT_EQ(host.WriteFinalScreenshot().message, refusal);
    struct stat after {};
    ASSERT_EQ(::lstat(target.c_str(), &after), 0) << "the target is gone";
    // Type, permissions, inode and device number unchanged: the target was neither written over
    // nor removed and made again.
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
}

INSTANTIATE_TEST_SUITE_P(
    HeadlessHost, HeadlessScreenshotRefuses,
    testing::Values(
        SpecialTarget{"DevNull", [](const fs::path&) { return std::string("/dev/null"); },
                      "it is not a regular file"},
        // A link, so that even a writer that removes what it cannot write spares the device.
        SpecialTarget{"LinkToDevFull",
                      [](const fs::path& dir) {
                          fs::create_symlink("/dev/full", dir / "full.png");
                          return (dir / "full.png").string();
                      },
                      "it is not a regular file"},
        SpecialTarget{"Directory",
                      [](const fs::path& dir) {
                          fs::create_directory(dir / "shots");
                          return (dir / "shots").string();
                      },
                      "it is a directory"}),
    [](const testing::TestParamInfo<SpecialTarget>& info) { return info.param.what; });

TEST_F(HeadlessHostTest, TheEventLogReplacesItsFileOnlyWhenTheRunEnds) {
    std::ofstream(PathOf("events.log")) << "the log of an earlier run\n";
    HeadlessHost host("F1\n", WithLog());
    NextKey(host);
    host.Beep();
    // With a key and a beep already noted, the file still holds the earlier log; a run that is cut
    // off therefore does not destroy it.
    EXPECT_EQ(LogLines(), std::vector<std::string>{"the log of an earlier run"});
    EXPECT_TRUE(host.Finish(0, {}).ok);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"0 key 0 59", "0 beep", "0 end 0"}));
    // Whatever the log was kept in during the run is gone after Finish; just the log itself is
    // left.
    EXPECT_EQ(Entries(), Names{"events.log"});
}

// An event log whose writes fail after it was opened.
struct BrokenLog {
    const char* what;
    // Runs before the host is made, since the host opens the path in its constructor.
    std::function<std::string(int pipe[2])> open;  // the path to log to
    std::function<void(int pipe[2])> breakIt;      // after the host opened it
    const char* reason;
};

void PrintTo(const BrokenLog& c, std::ostream* out) {
    *out << c.what;
}

class HeadlessBrokenLog : public HeadlessHostTest, public testing::WithParamInterface<BrokenLog> {
  protected:
    void SetUp() override {
        // Saves the old signal handling first, so TearDown can put it back even if the pipe cannot
        // be made.
        HeadlessHostTest::SetUp();
        // As the program entry does: a closed pipe is a failed write, not a fatal signal.
        savedSignal_ = std::signal(SIGPIPE, SIG_IGN);
        ASSERT_EQ(::pipe(pipe_), 0);
    }
    void TearDown() override {
        ::close(pipe_[0]);
        ::close(pipe_[1]);
        // Signal handling belongs to the whole process, so it is restored for the tests that
        // follow.
        std::signal(SIGPIPE, savedSignal_);
        HeadlessHostTest::TearDown();
    }
    // Index 0 is the reading end and 1 the writing end. With -1, close just fails, so TearDown
    // also works when no pipe was made or an end is already closed.
    int pipe_[2] = {-1, -1};
    void (*savedSignal_)(int) = SIG_DFL;
};

TEST_P(HeadlessBrokenLog, EndsTheRunAtTheNextLookAtTheKeyboard) {
    HeadlessOptions options;
    options.eventsPath = GetParam().open(pipe_);
    HeadlessHost host("F1\nF2\n", options);
    GetParam().breakIt(pipe_);
    // This log write fails, but Beep does not throw. The failure is kept until TakeKey, where
    // callers expect an end, and it comes before the F1 that is waiting in the script.
    host.Beep();
    const std::string failure = "Cannot write " + *options.eventsPath + ": " + GetParam().reason;
    GfxEvent event;
    try {
        host.TakeKey(event);
        FAIL() << "the failed log write went unnoticed";
    } catch (const HostEnd& end) {
        EXPECT_EQ(end.kind, HostEndKind::Failed);
        EXPECT_EQ(end.lines, std::vector<std::string>{failure});
    }
    // Finish must not report the same failure again: the caller already has it as the reason for
    // the end and passes it in.
    EXPECT_TRUE(host.Finish(64, {failure}).ok) << "the failure was reported once, as the end";
}

// Opening /dev/full succeeds and writing to it fails, so that case has nothing to break. The pipe
// is opened through its descriptor path and breaks when its reading end is closed.
INSTANTIATE_TEST_SUITE_P(
    HeadlessHost, HeadlessBrokenLog,
    testing::Values(BrokenLog{"FullDisk", [](int*) { return std::string("/dev/full"); },
                              [](int*) {}, "No space left on device"},
                    BrokenLog{"ClosedPipe",
                              [](int* pipe) { return "/proc/self/fd/" + std::to_string(pipe[1]); },
                              [](int* pipe) {
                                  ::close(pipe[0]);
                                  // Marks the end as closed, so TearDown does not close a
                                  // descriptor that may have been given out again meanwhile.
                                  pipe[0] = -1;
                              },
                              "Broken pipe"}),
    [](const testing::TestParamInfo<BrokenLog>& info) { return info.param.what; });

// A stop request (SIGTERM, SIGINT, SIGHUP) ends the run at the next place where ends are
// expected, on either clock, and the log says which signal it was. On the real clock a wait of
// an hour ends for it at once, also for a request made while it waits (without that the test
// runs into its time-out).
TEST_F(HeadlessHostTest, AStopRequestEndsTheRunAtTheNextLookAtTheKeyboardOrWait) {
    enum class Made { Before, DuringTheWait };
    struct Case {
        const char* what;
        HostClock clock;
        Made made;
        std::function<void(HeadlessHost&)> look;
    };
    const auto takeKey = [](HeadlessHost& host) {
        GfxEvent event;
        host.TakeKey(event);
    };
    // One hour in milliseconds: far longer than a test may run, so a real wait that misses the
    // request cannot pass unnoticed.
    const auto idle = [](HeadlessHost& host) { host.Idle(3'600'000); };
    const auto tick = [](HeadlessHost& host) { host.WaitForNextTick(); };
    const Case cases[] = {
        {"a look at the keyboard", HostClock::Virtual, Made::Before, takeKey},
        {"an idle wait", HostClock::Virtual, Made::Before, idle},
        {"a tick wait", HostClock::Virtual, Made::Before, tick},
        {"an idle wait on the real clock", HostClock::Real, Made::Before, idle},
        {"an idle wait on the real clock, made during it", HostClock::Real, Made::DuringTheWait,
         idle},
        {"a tick wait on the real clock", HostClock::Real, Made::Before, tick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessOptions options = WithLog();
        options.clock = c.clock;
        // The long wait keeps the script from ending by itself: an hour is about 65500 ticks, well
        // under 100000. An end seen here thus comes from the request.
        HeadlessHost host("wait 100000\n", options);
        StopRequest stop;
        host.WatchStopRequest(stop);
        // Control for the case: with a watched request that has not been made, a wait and a look
        // both return normally.
        host.Idle(0);
        takeKey(host);  // nothing ends while the request is not made
        std::thread maker;
        if (c.made == Made::Before) {
            stop.Make(SIGTERM);
        } else {
            // The thread may make the request just before the wait begins or during it; the wait
            // has to end either way.
            maker = std::thread([&] { stop.Make(SIGTERM); });
        }
        try {
            c.look(host);
            ADD_FAILURE() << "the stop request went unnoticed";
        } catch (const HostEnd& end) {
            EXPECT_EQ(end.kind, HostEndKind::Stopped);
        }
        // Joined on each pass, because destroying a joinable thread ends the process and the
        // thread still refers to stop.
        if (maker.joinable()) {
            maker.join();
        }
        ASSERT_TRUE(host.Finish(0, {}).ok);
        const std::vector<std::string> lines = LogLines();
        ASSERT_GE(lines.size(), 2u);
        // The stop is logged before the end line that Finish adds, so it is the last line but one.
        EXPECT_TRUE(lines[lines.size() - 2].ends_with(" stop SIGTERM")) << lines[lines.size() - 2];
    }
}

TEST_F(HeadlessHostTest, KeysAlreadyQueuedAreReadBeforeTheScriptEnds) {
    HeadlessHost host("a\n", WithLog());
    Gfx gfx(DisplayKind::Colour720x348, host);
    GfxSetEventCapture(gfx, 1);
    GfxEvent event;
    ASSERT_EQ(GfxReadEvent(gfx, kWaitForKey, event), 1);
    EXPECT_EQ(event.charCode, 'a');
    // As a macro replay does: the keys go into the queue before the first is read.
    GfxSetEventCapture(gfx, 0);
    // The fields are character, scan code and stamp. Posting goes straight into the queue, past
    // the host and its script.
    GfxPostEvent(gfx, GfxEvent{0, 66, 5});
    GfxPostEvent(gfx, GfxEvent{'q', 16, 6});
    GfxSetEventCapture(gfx, 1);
    // The script has nothing left after its one key, yet the queued keys must come first; looking
    // at the host before the queue would end the run too early.
    ASSERT_EQ(GfxReadEvent(gfx, kWaitForKey, event), 1);
    EXPECT_EQ(event.KeyWord(), 66 << 8);
    ASSERT_EQ(GfxReadEvent(gfx, kWaitForKey, event), 1);
    EXPECT_EQ(event.charCode, 'q');
    EXPECT_EQ(event.stamp, 6) << "a replayed key keeps its recorded stamp";
    try {
        GfxReadEvent(gfx, kWaitForKey, event);
        FAIL() << "the script should have ended";
    } catch (const HostEnd& end) {
        EXPECT_EQ(end.kind, HostEndKind::ScriptEnded);
    }
    EXPECT_TRUE(host.Finish(7, {}).ok);
    // Queued keys are logged as replay and not as key, with character and scan code: q is 113 and
    // 16. Their recorded stamps 5 and 6 do not appear; the lines carry the current tick, 0.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"0 key 97 30", "0 replay 0 66",
                                                    "0 replay 113 16", "0 end 7"}));
}

}  // namespace

namespace {

// The host both programs make from their options reads the key script with its bound: a device
// that never ends is refused at once, not read into memory.
TEST(HostOptions, AKeyScriptThatIsNoRegularFileIsRefused) {
    HostOptions options;
    options.host = HostMode::Headless;
    // Opening and reading /dev/zero would succeed without end, so it has to be refused for what it
    // is and not for a read error.
    options.keysPath = "/dev/zero";
    try {
        // The refusal comes as a HostEnd while the host is being made, so a program can handle it
        // like other ends.
        MakeHeadlessHost(options);
        FAIL() << "the host was made";
    } catch (const HostEnd& end) {
        EXPECT_EQ(end.kind, HostEndKind::Failed);
        EXPECT_EQ(end.lines,
                  std::vector<std::string>{"Cannot read /dev/zero: it is not a regular file"});
    }
}

}  // namespace
