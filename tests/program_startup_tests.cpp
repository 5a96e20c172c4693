// Start-up with a QL785.CFG that cannot be read: one line, its exit status and the end in the
// event log, without waiting on the file.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

using ProgramStartup = ProgramTest;

// Runs the program in a scratch directory where QL785.CFG cannot be read and checks that it ends
// cleanly with a message. A test first puts the bad entry in place, then runs the program with the
// keys F7 and F1 and passes the result to ExpectEnd. The same line is wanted twice: as the whole
// output, and quoted after the exit status in the event log.
void ExpectEnd(const ProgramRun& run, int status, const std::string& line) {
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(run.output, line + "\n");
    EXPECT_TRUE(run.Logged("end " + std::to_string(status) + " \"" + line + "\""))
        << (run.log.empty() ? "no event log" : run.log.back());
}

TEST_F(ProgramStartup, AConfigurationThatIsNoFileEndsWithOneLine) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        int status;
        std::string line;
    };
    // A link to nothing counts as a missing file and gives status 2. The other entries exist but
    // cannot be read as a file, which gives status 3 and the reason.
    const Case cases[] = {
        {"dangling symlink", [](const fs::path& cfg) { fs::create_symlink("gone.CFG", cfg); }, 2,
         "Cannot find configuration file!"},
        {"symlink loop", [](const fs::path& cfg) { fs::create_symlink(cfg.filename(), cfg); }, 3,
         "QL785.CFG cannot be read: Too many levels of symbolic links"},
        {"directory", [](const fs::path& cfg) { fs::create_directory(cfg); }, 3,
         "QL785.CFG cannot be read: Is a directory"},
        {"FIFO", [](const fs::path& cfg) { ASSERT_EQ(::mkfifo(cfg.c_str(), 0644), 0); }, 3,
         "QL785.CFG cannot be read: Not a regular file"},
        {"terminal", [](const fs::path& cfg) { fs::create_symlink("/dev/ptmx", cfg); }, 3,
         "QL785.CFG cannot be read: Not a regular file"},
    };
    const fs::path cfg = dir.Path() / "QL785.CFG";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the entry of the case before, whatever its kind. A symlink is removed itself and
        // not followed, so /dev/ptmx stays.
        fs::remove_all(cfg);
        c.make(cfg);
        // A file that blocked the program would end it only at the runner's time-out (status 124).
        ExpectEnd(RunProgram(dir, "F7\nF1\n"), c.status, c.line);
    }
}

TEST_F(ProgramStartup, AConfigurationInADirectoryWithoutSearchPermissionEnds) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permission bits do not stop root";
    }
    const fs::path locked = dir.Path() / "locked";
    fs::create_directory(locked);
    std::ofstream(locked / "QL785.CFG") << "    4    0    0    0C\r\n";
    fs::create_symlink("locked/QL785.CFG", dir.Path() / "QL785.CFG");
    // Without the execute bit no name inside the directory can be resolved, so this comes after
    // the file is made.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_write);
    const ProgramRun run = RunProgram(dir, "F7\nF1\n");
    fs::permissions(locked, fs::perms::owner_all);  // so that the scratch directory can go
    ExpectEnd(run, 3, "QL785.CFG cannot be read: Permission denied");
}

}  // namespace
