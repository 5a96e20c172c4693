/*
 * Runs the file writer and the bounded file reader against real files, links, pipes and devices in
 * a scratch directory. A write is opened, filled and committed, with the new contents held in a
 * temporary file beside the target until the commit; WriteFileSafely takes the same path in one
 * call. The tests therefore look at three things afterwards: the reported outcome, the target's
 * contents, and the directory listing, where a leftover temporary file would show. Streams such as
 * pipes are the exception, being written directly when the caller allows it. The last part checks
 * that reads refuse special files and keep to a size limit.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/safe_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class SafeFileTest : public testing::Test {
  protected:
    std::string PathOf(const std::string& name) const { return dir_.PathOf(name); }

    void WriteText(const std::string& name, const std::string& text) const {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // it, so the text is in the file before the next step looks. It writes in place and
        // bypasses the code under test.
        std::ofstream(PathOf(name), std::ios::binary) << text;
    }

    std::string Slurp(const std::string& name) const { return dir_.Read(name); }

    // What the directory holds: a temporary file left behind shows here.
    std::vector<std::string> Entries() const { return dir_.Entries(); }

    // GoogleTest builds a new fixture for each test, so the listings compared below start from
    // this test's own directory.
    ScratchDir dir_{"safe-file"};
};

using Names = std::vector<std::string>;

TEST_F(SafeFileTest, ReplacesAnExistingFileWholeKeepingItsPermissions) {
    WriteText("data.785", "old contents, longer than the new");
    // Mode 0640 is set explicitly because a replacement is a new file: its permissions would
    // otherwise come from how the temporary file was created.
    fs::permissions(PathOf("data.785"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const FileOutcome outcome = WriteFileSafely(PathOf("data.785"), "new");
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(Slurp("data.785"), "new");
    EXPECT_EQ(fs::status(PathOf("data.785")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(), Names{"data.785"});

    // The length is passed because a string built from the bare literal would end at the zero
    // byte, after one character instead of three.
    EXPECT_TRUE(WriteFileSafely(PathOf("fresh.png"), std::string("a\0b", 3)).ok);
    EXPECT_EQ(Slurp("fresh.png"), std::string("a\0b", 3));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // lists of one name do without them.
    EXPECT_EQ(Entries(), (Names{"data.785", "fresh.png"}));
}

// A file that must not replace another: one already there is refused at the open, and one that
// appears while the new file is written stays as it is, the new one's temporary file gone.
TEST_F(SafeFileTest, KeepingAnExistingTargetNeverReplacesIt) {
    WriteText("ql785-0001.png", "earlier picture");
    FileOutcome outcome = WriteFileSafely(PathOf("ql785-0001.png"), "new", ExistingTarget::Keep);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.reason, "File exists");
    EXPECT_EQ(Slurp("ql785-0001.png"), "earlier picture");

    SafeFile file;
    // Open succeeds because the name is still free, so the refusal has to come from Commit, after
    // the other file has appeared.
    ASSERT_TRUE(file.Open(PathOf("ql785-0002.png"), StreamTarget::Refuse, ExistingTarget::Keep).ok);
    ASSERT_TRUE(file.Write("new").ok);
    WriteText("ql785-0002.png", "another program's");
    outcome = file.Commit();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.reason, "File exists");
    EXPECT_EQ(Slurp("ql785-0002.png"), "another program's");
    EXPECT_EQ(Entries(), (Names{"ql785-0001.png", "ql785-0002.png"}));

    // A free name is still written under Keep, so the refusals above come from the existing files
    // and not from the mode itself.
    EXPECT_TRUE(WriteFileSafely(PathOf("ql785-0003.png"), "new", ExistingTarget::Keep).ok);
    EXPECT_EQ(Slurp("ql785-0003.png"), "new");
    EXPECT_EQ(Entries(), (Names{"ql785-0001.png", "ql785-0002.png", "ql785-0003.png"}));
}

// A file that becomes protected while its replacement is written is kept: the check that counts
// is the one right before the rename. Run in a child process as another user, since root passes
// permissions by; the child's status says which step went wrong.
TEST_F(SafeFileTest, AFileProtectedWhileItsReplacementIsWrittenIsKept) {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can write as another user";
    }
    // The child creates its temporary file here and renames it here, so its user needs write
    // access to the directory itself.
    fs::permissions(dir_.Path(), fs::perms::all);
    const std::string target = PathOf("data.530");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on each path, so it neither returns into the test runner nor
    // destroys the fixture it shares with the parent.
    if (child == 0) {
        // The group goes first: once the user id is no longer root's, the process may not change
        // its group.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(10);
        }
        // The child writes the first version itself and so owns it, which the chmod below
        // requires.
        if (!WriteFileSafely(target, "the user's own").ok) {
            ::_exit(11);
        }
        SafeFile file;
        if (!file.Open(target).ok || !file.Write("new").ok) {
            ::_exit(12);
        }
        // A rename needs write permission on the directory, not on the file it replaces, so the
        // system alone would let this read-only target be replaced. The refusal has to come from a
        // check made in Commit.
        if (::chmod(target.c_str(), 0444) != 0) {
            ::_exit(13);
        }
        // Status 14 means the commit went through, 15 that it was refused for another reason, and
        // 0 the expected refusal.
        const FileOutcome outcome = file.Commit();
        ::_exit(outcome.ok ? 14 : outcome.reason == "Permission denied" ? 0 : 15);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended normally; one killed by a signal is
    // caught here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Slurp("data.530"), "the user's own");
    // _exit skips the SafeFile destructor in the child, so this listing shows that Commit removed
    // the temporary file itself when it refused.
    EXPECT_EQ(Entries(), Names{"data.530"}) << "the temporary file is gone";
}

TEST_F(SafeFileTest, TheTargetChangesOnlyOnCommit) {
    WriteText("events.log", "old");
    {
        // The block ends without a Commit, so the destructor is what abandons the output; the
        // checks after it see the result.
        SafeFile file;
        ASSERT_TRUE(file.Open(PathOf("events.log")).ok);
        ASSERT_TRUE(file.Write("0 beep\n").ok);
        EXPECT_EQ(Slurp("events.log"), "old");
        EXPECT_EQ(Entries().size(), 2u) << "the temporary file lies beside the target";
    }
    EXPECT_EQ(Slurp("events.log"), "old") << "an output never committed is abandoned";
    EXPECT_EQ(Entries(), Names{"events.log"});
}

TEST_F(SafeFileTest, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
    WriteText("shot.png", "the old picture");
    FileOutcome outcome;
    {
        // The open succeeds and the failure comes during the write: 4096 bytes run past the limit
        // of 1024. The outcome is declared outside the block so that it can be examined after the
        // limit's scope ends.
        const FileSizeLimit limit(1024);
        outcome = WriteFileSafely(PathOf("shot.png"), std::string(4096, 'x'));
    }
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, "Cannot write " + PathOf("shot.png") + ": File too large");
    EXPECT_EQ(Slurp("shot.png"), "the old picture");
    EXPECT_EQ(Entries(), Names{"shot.png"});

    // Here the failure comes earlier, since there is no directory to hold a temporary file, and
    // none is created to make room for it.
    outcome = WriteFileSafely(PathOf("no/such/dir/shot.png"), "x");
    EXPECT_EQ(outcome.message,
              "Cannot write " + PathOf("no/such/dir/shot.png") + ": No such file or directory");
    EXPECT_EQ(Entries(), Names{"shot.png"});
}

TEST_F(SafeFileTest, ALinkKeepsPointingAtTheFileItNamesWhichIsReplaced) {
    WriteText("real.png", "old");
    // The link holds a relative name, which counts from the link's own directory and not from the
    // working directory of the test.
    fs::create_symlink("real.png", PathOf("link.png"));
    // Renaming onto the link's path would replace the link with a regular file, so the writer has
    // to find the file behind it first.
    EXPECT_TRUE(WriteFileSafely(PathOf("link.png"), "new").ok);
    EXPECT_TRUE(fs::is_symlink(PathOf("link.png")));
    EXPECT_EQ(fs::read_symlink(PathOf("link.png")), "real.png");
    EXPECT_EQ(Slurp("real.png"), "new");
    EXPECT_EQ(Entries(), (Names{"link.png", "real.png"}));
}

// A target that is not a regular file, made in the test's directory; returns the path to write.
struct SpecialCase {
    // Also becomes the end of the test's name, so it may hold just letters, digits and
    // underscores.
    const char* what;
    // A function rather than a path, because the parameters are built before any fixture, and so
    // before the scratch directory exists.
    std::function<std::string(const fs::path& dir)> make;
    const char* reason;
};

// GoogleTest finds this overload through the argument's type and prints the case's name instead of
// the raw bytes of the structure.
void PrintTo(const SpecialCase& c, std::ostream* out) {
    *out << c.what;
}

class SafeFileRefuses : public SafeFileTest, public testing::WithParamInterface<SpecialCase> {};

TEST_P(SafeFileRefuses, TargetsThatAreNotRegularFilesAndLeavesThemAsTheyWere) {
    const std::string target = GetParam().make(dir_.Path());
    struct stat before {};
    // lstat looks at a link itself. With stat, the link to nothing would fail here, and the others
    // would be compared by what they point to.
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);
    // Taken after the case has made its target, so the target is part of the expected listing.
    const Names entries = Entries();

    const FileOutcome outcome = WriteFileSafely(target, "picture");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, "Cannot write " + target + ": " + GetParam().reason);

    struct stat after {};
    ASSERT_EQ(::lstat(target.c_str(), &after), 0) << "the target is gone";
    EXPECT_EQ(after.st_mode, before.st_mode);
    // A target replaced by a rename would have another inode even if its mode matched; st_rdev
    // does the same for the identity of a device node.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(Entries(), entries);
}

// Returns the path of the link, not of what it names. The named file need not exist, which the
// LinkToNothing case uses.
std::string LinkTo(const fs::path& dir, const fs::path& to) {
    fs::create_symlink(to, dir / "link");
    return (dir / "link").string();
}

INSTANTIATE_TEST_SUITE_P(
    SafeFile, SafeFileRefuses,
    testing::Values(SpecialCase{"Directory",
                                [](const fs::path& dir) {
                                    fs::create_directory(dir / "shots");
                                    return (dir / "shots").string();
                                },
                                "it is a directory"},
                    SpecialCase{"Fifo",
                                [](const fs::path& dir) {
                                    ::mkfifo((dir / "pipe").c_str(), 0600);
                                    // Nobody opens the reading end, so an ordinary blocking open
                                    // for writing would hang the test instead of failing it.
                                    return (dir / "pipe").string();
                                },
                                "it is not a regular file"},
                    SpecialCase{"DevNull", [](const fs::path&) { return std::string("/dev/null"); },
                                "it is not a regular file"},
                    SpecialCase{"LinkToDevFull",
                                [](const fs::path& dir) { return LinkTo(dir, "/dev/full"); },
                                "it is not a regular file"},
                    SpecialCase{"LinkToDirectory",
                                [](const fs::path& dir) { return LinkTo(dir, dir); },
                                "it is a directory"},
                    SpecialCase{"LinkToNothing",
                                [](const fs::path& dir) { return LinkTo(dir, dir / "missing"); },
                                "it is a symbolic link to nothing that can be written"}),
    [](const testing::TestParamInfo<SpecialCase>& info) { return info.param.what; });

TEST_F(SafeFileTest, AStreamIsWrittenDirectlyWhenAllowed) {
    const std::string pipe = PathOf("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    SafeFile file;
    FileOutcome outcome = file.Open(pipe, StreamTarget::WriteThrough);
    EXPECT_EQ(outcome.message, "Cannot write " + pipe + ": nothing reads from it")
        << "a pipe without a reader is refused at once, not waited on";

    // O_NONBLOCK lets the reading end open with no writer yet; without it this single thread would
    // wait here for a writer it can't start.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The same SafeFile is opened again after a refused Open, and later after a Commit and after a
    // failed Write.
    ASSERT_TRUE(file.Open(pipe, StreamTarget::WriteThrough).ok);
    EXPECT_TRUE(file.Write("0 beep\n").ok);
    EXPECT_TRUE(file.Commit().ok);
    char got[16] = {};
    // The line is 7 bytes long and stays in the pipe's buffer until read. The array starts zeroed,
    // so the text compared next is terminated.
    EXPECT_EQ(::read(reader, got, sizeof got), 7);
    EXPECT_STREQ(got, "0 beep\n");
    ::close(reader);
    EXPECT_EQ(Entries(), Names{"pipe"});

    // This device opens normally and fails on writing, and the error is expected from Write
    // itself, not put off until Commit.
    ASSERT_TRUE(file.Open("/dev/full", StreamTarget::WriteThrough).ok);
    EXPECT_EQ(file.Write("0 beep\n").message, "Cannot write /dev/full: No space left on device");
    // Allowing streams does not extend to directories.
    EXPECT_EQ(file.Open(dir_.Path().string(), StreamTarget::WriteThrough).message,
              "Cannot write " + dir_.Path().string() + ": it is a directory");
}

struct ReadCase {
    const char* what;
    std::function<std::string(const fs::path& dir)> make;
    const char* reason;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.what;
}

class ReadRegularFileRefuses : public SafeFileTest, public testing::WithParamInterface<ReadCase> {};

// The bound is also spelled out as "100 bytes" in the reason expected for OneByteTooLarge, so the
// two change together.
constexpr size_t kLimit = 100;

TEST_P(ReadRegularFileRefuses, AnythingButARegularFileWithinTheBound) {
    const std::string path = GetParam().make(dir_.Path());
    const FileRead read = ReadRegularFile(path, kLimit);
    EXPECT_FALSE(read.outcome.ok);
    EXPECT_EQ(read.outcome.message, "Cannot read " + path + ": " + GetParam().reason);
    // A refused read hands over nothing, not even the part that would have fitted within the
    // bound.
    EXPECT_TRUE(read.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    SafeFile, ReadRegularFileRefuses,
    testing::Values(ReadCase{"Directory", [](const fs::path& dir) { return dir.string(); },
                             "it is a directory"},
                    // Nobody writes to it: a read that waited for a writer would never return.
                    ReadCase{"Fifo",
                             [](const fs::path& dir) {
                                 ::mkfifo((dir / "keys").c_str(), 0600);
                                 return (dir / "keys").string();
                             },
                             "it is not a regular file"},
                    ReadCase{"EndlessDevice",
                             [](const fs::path&) { return std::string("/dev/zero"); },
                             "it is not a regular file"},
                    ReadCase{"Missing", [](const fs::path& dir) { return (dir / "none").string(); },
                             "No such file or directory"},
                    ReadCase{"OneByteTooLarge",
                             [](const fs::path& dir) {
                                 // 101 bytes, the smallest size refused; the test below reads
                                 // exactly 100, so the bound itself is allowed.
                                 std::ofstream(dir / "big") << std::string(kLimit + 1, '#');
                                 return (dir / "big").string();
                             },
                             "it is larger than 100 bytes"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.what; });

TEST_F(SafeFileTest, ReadsARegularFileUpToTheBound) {
    WriteText("keys.txt", std::string(kLimit, 'k'));
    const FileRead read = ReadRegularFile(PathOf("keys.txt"), kLimit);
    EXPECT_TRUE(read.outcome.ok) << read.outcome.message;
    EXPECT_EQ(read.bytes, std::string(kLimit, 'k'));
    // An empty file is a successful read of no bytes, so callers tell failure by the outcome and
    // not by empty contents.
    WriteText("empty.txt", "");
    EXPECT_TRUE(ReadRegularFile(PathOf("empty.txt"), kLimit).outcome.ok);
}

// A record of a fixed size is read from the start of a longer file; a shorter one is read whole.
TEST_F(SafeFileTest, ReadingTheStartOfALargerFileTakesItsFirstBytes) {
    std::string contents(100000, 'a');
    // Puts 'b' at index 99 and 'c' at index 100, on either side of the bound. A read one byte
    // short would lose the 'b', and one byte too long would bring in the 'c'.
    contents.replace(kLimit - 1, 2, "bc");
    WriteText("long.txt", contents);
    const FileRead head = ReadRegularFile(PathOf("long.txt"), kLimit, LargerFile::ReadStart);
    EXPECT_TRUE(head.outcome.ok) << head.outcome.message;
    EXPECT_EQ(head.bytes, std::string(kLimit - 1, 'a') + "b");
    WriteText("short.txt", "abc");
    EXPECT_EQ(ReadRegularFile(PathOf("short.txt"), kLimit, LargerFile::ReadStart).bytes, "abc");
    // ReadStart lifts the refusal for size alone; a path that is not a regular file still fails.
    EXPECT_FALSE(ReadRegularFile(dir_.Path().string(), kLimit, LargerFile::ReadStart).outcome.ok);
}

}  // namespace
