// PrintScreen: the picture shown, written as a numbered PNG file beside the data files.

#include "files/screen_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/png_pixels.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(ScreenPictureNames, AreNumberedAndKnownAgainInAnyCase) {
    EXPECT_EQ(ScreenPictureName(1), "ql785-0001.png");
    EXPECT_EQ(ScreenPictureName(9999), "ql785-9999.png");
    EXPECT_EQ(ScreenPictureName(10000), "ql785-10000.png");
    struct Case {
        const char* name;
        std::optional<int> number;
    };
    const std::vector<Case> cases{
        {"ql785-0001.png", 1},   {"QL785-0012.PNG", 12},       {"ql785-10000.png", 10000},
        {"ql785-001.png", {}},   {"ql785-00a1.png", {}},       {"ql785-0001.png.tmp", {}},
        {"xql785-0001.png", {}}, {"ql785-0001.530", {}},       {".ql785-0001.png.tmp-9-0", {}},
        {"ql785--001.png", {}},  {"ql785-1234567890.png", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenPictureNumber(c.name), c.number) << c.name;
    }
}

TEST(ScreenPictureNames, TheNextNumberIsOnePastTheHighestInTheDirectory) {
    ScratchDir dir("pictures");
    EXPECT_EQ(NextScreenPictureNumber(dir.Path()), 1);
    for (const char* name : {"ql785-0002.png", "QL785-0007.PNG", "ql785-0100.txt", "run1.530"}) {
        dir.Write(name, "x");
    }
    std::filesystem::create_directory(dir.Path() / "ql785-0200.png");
    EXPECT_EQ(NextScreenPictureNumber(dir.Path()), 201) << "a directory's name is taken too";
    EXPECT_EQ(NextScreenPictureNumber(dir.Path() / "missing"), 1);
}

using PrintScreen = ProgramTest;

// The names in a directory, sorted: a temporary file left behind shows here.
std::vector<std::string> NamesIn(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

int Count(const ProgramRun& run, const std::string& text) {
    int count = 0;
    for (const LoggedText& t : run.Texts()) {
        count += t.text == text;
    }
    return count;
}

// Twice, in a box and on the plot: two files with the pictures shown, the prompt line telling
// where each went and then showing again what it showed.
TEST_F(PrintScreen, TwiceGivesTwoFilesWithThePicturesShown) {
    dir.WriteConfig(4);
    std::filesystem::create_directory(dir.Path() / "data");
    const std::string script =
        "F1\n\"1\"\nEnter\nwait 40\nscreenshot plot.png\nPrintScreen\nwait 2\n"
        "screenshot after.png\nF1\nwait 2\nscreenshot box.png\nPrintScreen\nSpace\nF7\nF1\n";
    const ProgramRun run = RunProgram(dir, script, "--drive C=data");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run, " Screen Saved as C:ql785-0001.png"), 1);
    EXPECT_EQ(Count(run, " Screen Saved as C:ql785-0002.png"), 1);

    const RgbImage plot = ReadPng(dir.Path() / "plot.png");
    const RgbImage box = ReadPng(dir.Path() / "box.png");
    ASSERT_GT(plot.width, 0);
    EXPECT_NE(box.rgb, plot.rgb);
    EXPECT_EQ(ReadPng(dir.Path() / "data" / "ql785-0001.png").rgb, plot.rgb);
    EXPECT_EQ(ReadPng(dir.Path() / "data" / "ql785-0002.png").rgb, box.rgb);
    EXPECT_EQ(ReadPng(dir.Path() / "after.png").rgb, plot.rgb) << "the prompt line came back";
    // Nothing beside the pictures but the scan's record: its recovery copy went with the
    // confirmed quit.
    std::vector<std::string> names = NamesIn(dir.Path() / "data");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front().rfind("QL785-", 0), 0u) << names.front();
    names.erase(names.begin());
    EXPECT_EQ(names, (std::vector<std::string>{"ql785-0001.png", "ql785-0002.png"}));
}

// Pictures already there, in any case, are never written over: the next one goes past them.
TEST_F(PrintScreen, GoesPastThePicturesAlreadyThere) {
    dir.WriteConfig(4);
    dir.Write("QL785-0007.PNG", "an earlier picture");
    dir.Write("ql785-0003.png", "another");
    const ProgramRun run = RunProgram(dir, "PrintScreen\nF7\nF1\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run, " Screen Saved as C:ql785-0008.png"), 1);
    EXPECT_GT(ReadPng(dir.Path() / "ql785-0008.png").width, 0);
    EXPECT_EQ(dir.Read("QL785-0007.PNG"), "an earlier picture");
    EXPECT_EQ(dir.Read("ql785-0003.png"), "another");
}

TEST_F(PrintScreen, ADataPathWithoutItsDirectoryIsNotReady) {
    dir.WriteConfig(4);
    const ProgramRun run = RunProgram(dir, "PrintScreen\nSpace\nF7\nF1\n", "--drive C=nowhere");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run, " Drive Not Ready Error "), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "nowhere"));
}

}  // namespace
