// The temporary names a SafeFile writes, and the removal of those left by processes that are
// gone: only names of exactly that form, of processes that no longer exist, are removed.

#include "base/temporary_names.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/safe_file.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The id of a process that has just ended, and so exists no longer.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(TemporaryNames, TheOwnerIsReadOnlyFromNamesOfExactlyTheFormWritten) {
    EXPECT_EQ(TemporaryNameOf("run1.530", 4242, 7), ".run1.530.tmp-4242-7");
    EXPECT_EQ(TemporaryNameOwner(TemporaryNameOf("run1.530", 4242, 7)), 4242);
    struct Case {
        const char* name;
        std::optional<pid_t> owner;
    };
    const std::vector<Case> cases{
        {".ev.log.tmp-31-0", 31},
        {".a.tmp-1-12", 1},
        {".x.tmp-5-5.tmp-77-3", 77},  // a target named like a temporary file itself
        {".my-run.530.tmp-2147483647-4294967295", 2147483647},
        {"ev.log.tmp-31-0", {}},  // no leading dot
        {"..tmp-31-0", {}},       // no file name
        {".ev.log.tmp-31", {}},
        {".ev.log.tmp-31-", {}},
        {".ev.log.tmp--31-0", {}},
        {".ev.log.tmp-+31-0", {}},
        {".ev.log.tmp-031-0", {}},
        {".ev.log.tmp-31-00", {}},
        {".ev.log.tmp-31-0x", {}},
        {".ev.log.tmp-31-0-1", {}},
        {".ev.log.tmp-0-0", {}},  // no process has id 0
        {".ev.log.tmp-2147483648-0", {}},
        {".ev.log.tmp-99999999999999999999-0", {}},
        {".ev.log.TMP-31-0", {}},
        {".ev.log.tmp-31-0~", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TemporaryNameOwner(c.name), c.owner) << '"' << c.name << '"';
    }
}

// A temporary file of a process that is gone is removed when a file is first written into its
// directory; a running process' file, look-alike names and what is not a regular file stay, and
// so does a stale file in a directory not written to.
TEST(TemporaryNames, AWriteIntoTheDirectoryRemovesOnlyThoseOfProcessesThatAreGone) {
    ScratchDir dir("stale-temporaries");
    const std::string gone = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getpid());
    const std::vector<std::string> kept{
        ".run1.530.tmp-" + running + "-0",
        ".run2.530.tmp-1-3",  // init runs
        "run1.530.tmp-" + gone + "-0",
        ".run1.530.tmp-" + gone + "-0x",
        ".run1.530.tmp-0" + gone + "-0",
        ".run1.530.tmp-" + gone,
        "..tmp-" + gone + "-0",
        "run1.530",
    };
    for (const std::string& name : kept) {
        dir.Write(name, "kept");
    }
    fs::create_directory(dir.Path() / "sub");
    dir.Write("sub/.run3.530.tmp-" + gone + "-0", "another directory's");
    fs::create_directory(dir.Path() / (".shots.tmp-" + gone + "-1"));
    fs::create_symlink("run1.530", dir.Path() / (".link.tmp-" + gone + "-2"));
    dir.Write(".run1.530.tmp-" + gone + "-0", "stale");
    dir.Write(".QL785.REC.tmp-" + gone + "-41", "stale");

    ASSERT_TRUE(WriteFileSafely(dir.PathOf("run4.530"), "new").ok);

    std::vector<std::string> expected = kept;
    expected.push_back("run4.530");
    expected.push_back("sub");
    expected.push_back(".shots.tmp-" + gone + "-1");
    expected.push_back(".link.tmp-" + gone + "-2");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Entries(), expected);
    for (const std::string& name : kept) {
        EXPECT_EQ(dir.Read(name), "kept") << name;
    }
    EXPECT_EQ(dir.Read("sub/.run3.530.tmp-" + gone + "-0"), "another directory's");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / (".link.tmp-" + gone + "-2")));
}

// A directory is listed once a run, at its first write however its path is spelled: a stale file
// that shows up later stays through the later writes, and another directory is swept at its
// own first write.
TEST(TemporaryNames, EachDirectoryIsSweptAtItsFirstWriteOnly) {
    ScratchDir dir("sweep-once");
    const std::string gone = std::to_string(EndedProcess());
    fs::create_directory(dir.Path() / "a");
    fs::create_directory(dir.Path() / "b");
    fs::create_directory_symlink("a", dir.Path() / "alias");
    const std::string first = "a/.x.tmp-" + gone + "-0";
    const std::string later = "a/.y.tmp-" + gone + "-1";
    const std::string other = "b/.z.tmp-" + gone + "-2";
    dir.Write(first, "stale");
    ASSERT_TRUE(WriteFileSafely(dir.PathOf("a/one"), "1").ok);
    EXPECT_FALSE(fs::exists(dir.Path() / first));

    dir.Write(later, "stale");
    dir.Write(other, "stale");
    for (const char* name : {"a/two", "a/./three", "alias/four", "b/../a/five"}) {
        ASSERT_TRUE(WriteFileSafely(dir.PathOf(name), "2").ok) << name;
        EXPECT_TRUE(fs::exists(dir.Path() / later)) << name;
    }
    EXPECT_TRUE(fs::exists(dir.Path() / other));
    ASSERT_TRUE(WriteFileSafely(dir.PathOf("b/one"), "1").ok);
    EXPECT_FALSE(fs::exists(dir.Path() / other));
    EXPECT_TRUE(fs::exists(dir.Path() / later));
}

}  // namespace
