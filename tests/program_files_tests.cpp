// Data files as a user keeps them: a scan saved, the plot cleared, the file loaded back by name
// and from the directory list, with the headless program on the in-process counter.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/png_pixels.h"
#include "tests/support/program_run.h"

namespace {

using ProgramFiles = ProgramTest;

// The proof is in the pixels: the plot after each load must match the first screenshot exactly.
// The screenshots taken after the reset and with the list open must differ from it, otherwise a
// plot that never changed would pass as well.
TEST_F(ProgramFiles, SaveThenGetShowsThePlotAsItWasAndTheListLoadsItToo) {
    dir.WriteGpibConfig(3, 8);
    std::filesystem::create_directory(dir.Path() / "data");
    // The scan is saved as run1 but asked for as RUN1, so the load by name also shows that case
    // does not matter.
    const std::string script =
        "F1\nEnter\nwait 300\nscreenshot before.png\n"
        "F4\nF1\n\"run1\"\nEnter\n\"first light\"\nEnter\nEsc\n"
        "F6\nF6\nwait 2\nscreenshot reset.png\n"
        "F4\nF2\n\"RUN1\"\nEnter\nwait 2\nSpace\nEsc\nwait 2\nscreenshot after.png\n"
        "F6\nF6\nF4\nF3\nwait 2\nscreenshot list.png\nEnter\nwait 2\nSpace\nEsc\nwait 2\n"
        "screenshot listed.png\nF7\nF1\n";
    const ProgramRun run = RunProgram(dir, script, "--seed 9 --drive C=data");
    ASSERT_EQ(run.status, 0) << run.output;
    // 2194 bytes in all. This overload of file_size throws when the file is missing.
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "data" / "run1.530"), 194u + 20 * 100);
    EXPECT_TRUE(run.Drew("first light" + std::string(48, ' ')));

    const RgbImage before = ReadPng(dir.Path() / "before.png");
    // A picture without width would make the comparisons below meaningless.
    ASSERT_GT(before.width, 0);
    EXPECT_NE(ReadPng(dir.Path() / "reset.png").rgb, before.rgb) << "the reset cleared the plot";
    EXPECT_EQ(ReadPng(dir.Path() / "after.png").rgb, before.rgb);
    EXPECT_NE(ReadPng(dir.Path() / "list.png").rgb, before.rgb) << "the list was shown";
    EXPECT_EQ(ReadPng(dir.Path() / "listed.png").rgb, before.rgb);
}

TEST_F(ProgramFiles, ADriveLetterWithoutItsDirectoryIsNotReady) {
    dir.WriteConfig(4);
    const ProgramRun run = RunProgram(
        dir, "F4\nF3\nSpace\nF2\n\"run1\"\nEnter\nSpace\nEsc\nF7\nF1\n", "--drive c=nowhere");
    ASSERT_EQ(run.status, 0) << run.output;
    int notReady = 0;
    for (const LoggedText& t : run.Texts()) {
        notReady += t.text == " Drive Not Ready Error ";
    }
    // One error for the directory list and one for loading by name.
    EXPECT_EQ(notReady, 2);
}

TEST_F(ProgramFiles, ABadDriveMappingIsABadCommandLine) {
    dir.WriteConfig(4);
    const ProgramRun run = RunProgram(dir, "F7\nF1\n", "--drive C");
    // The value has no equals sign and no directory. The script alone would quit with status 0.
    EXPECT_EQ(run.status, 64);
}

}  // namespace
