// Data files as a user keeps them: a scan saved, the plot cleared, the file loaded back by name
// and from the directory list, with the headless program on the in-process counter.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

// Saving over a file the user may not write gives the file error and leaves the file as it was,
// as the old computer did for a read-only file, while a file the user may write is replaced. Run
// as another user, since root passes permissions by.
TEST_F(ProgramFiles, AFileTheUserMayNotWriteIsKeptWhenSavedOver) {
    const std::string user = "nobody";
    if (const auto reason = CannotRunProgramAs(user)) {
        GTEST_SKIP() << *reason;
    }
    namespace fs = std::filesystem;
    dir.WriteConfig(4);
    fs::create_directory(dir.Path() / "data");
    for (const fs::path& writable : {dir.Path(), dir.Path() / "data"}) {
        fs::permissions(writable, fs::perms::all);
    }
    const std::string data = "data/";
    dir.Write(data + "RUN1.530", "protected data");
    dir.Write(data + "SET1.785", "protected settings");
    dir.Write(data + "RUN2.530", "anyone's to replace");
    fs::permissions(dir.Path() / "data" / "RUN1.530",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir.Path() / "data" / "SET1.785",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir.Path() / "data" / "RUN2.530", fs::perms::all & ~fs::perms::owner_exec &
                                                          ~fs::perms::group_exec &
                                                          ~fs::perms::others_exec);
    const std::string script =
        "F4\nF1\n\"run1\"\nEnter\n\"new\"\nEnter\nSpace\n"  // the file error's box
        "F1\n\"run2\"\nEnter\n\"new\"\nEnter\nEsc\n"
        "F2\nF4\n\"set1\"\nEnter\nSpace\nEsc\n"  // refused before the comment is asked for
        "F7\nF1\n";
    const ProgramRun run = RunProgramAs(user, dir, script, "--drive C=data");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.Drew(" File Error in C:run1.530"));
    EXPECT_TRUE(run.Drew(" File Error in C:set1.785"));
    EXPECT_FALSE(run.Drew(" File Error in C:run2.530"));
    EXPECT_EQ(dir.Read(data + "RUN1.530"), "protected data");
    EXPECT_EQ(dir.Read(data + "SET1.785"), "protected settings");
    EXPECT_EQ(dir.Read(data + "RUN2.530").substr(0, 60), "new" + std::string(57, ' '))
        << "replaced by the save, its comment first";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path() / "data")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"RUN1.530", "RUN2.530", "SET1.785"}))
        << "no temporary file is left";
}

}  // namespace
