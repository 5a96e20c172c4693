// The data file: its byte layout, the checks a load makes before it changes anything, and
// storing and loading through the program.

#include "files/records/data_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <bit>
#include <cstring>

#include "disk_fixture.h"
#include "files/data_files.h"

namespace {

// Reads the bytes directly, independently of the codec under test.
int32_t Int32At(const std::string& b, size_t offset) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
        // The inner cast to uint8_t matters where char is signed: EF would otherwise widen to
        // FFFFFFEF and fill the upper bytes. The bytes EF 03 00 00 give 0x03EF = 1007, which is
        // countsA[1] of a filled acquisition.
        v |= static_cast<uint32_t>(static_cast<uint8_t>(b[offset + i])) << (8 * i);
    }
    return static_cast<int32_t>(v);
}
// Takes the four bytes as a bit pattern instead of converting the integer's value, so it expects
// the float's own representation in the file, low byte first.
float FloatAt(const std::string& b, size_t offset) {
    return std::bit_cast<float>(Int32At(b, offset));
}
// Overwrites two bytes in place, low byte first, so the string must already reach offset + 1. The
// value 2001 = 0x07D1 is written as D1 07.
void PutInt16At(std::string& b, size_t offset, int16_t v) {
    b[offset] = static_cast<char>(v & 0xFF);
    b[offset + 1] = static_cast<char>((v >> 8) & 0xFF);
}

struct Acquisition {
    ScanState scan;
    ScanData data;
    TraceValues traces;
};

// Entries 1 to n are filled; index 0 and the entries after n keep their defaults.
Acquisition Filled(int n) {
    Acquisition a;
    FillAcquisition(a.scan, a.data, a.traces, n);
    return a;
}

std::string FileOf(const Acquisition& a, std::string_view comment = "ABC") {
    return EncodeDataFile(CommentOf(comment), a.scan, a.data, a.traces);
}

// The fixed part is 60 bytes of comment and 134 of scan state, 194 together. Each point then adds
// five values of four bytes, 20 in all.
TEST(DataFileLayout, CommentScanStateAndTheFiveArraysLieAtTheirOffsets) {
    const Acquisition a = Filled(3);
    const std::string file = FileOf(a);
    ASSERT_EQ(file.size(), 194u + 20 * 3);
    EXPECT_EQ(file.substr(0, 60), "ABC" + std::string(57, ' '));
    const auto state = EncodeScanState(a.scan);
    EXPECT_EQ(file.substr(60, 134), std::string(state.begin(), state.end()));
    // The field has 16 bits but Int32At reads 32, so the mask drops the two bytes of whatever
    // follows it.
    EXPECT_EQ(Int32At(file, 60 + 2) & 0xFFFF, 3) << "pointsPerScan at file offset 62";
    for (int i = 0; i < 3; ++i) {
        // Each array is stored whole before the next one begins. With three points an array takes
        // 12 bytes, so the five start at 194, 206, 218, 230 and 242. Slot i in the file holds
        // entry i + 1 in memory.
        const size_t at = 194 + 4 * static_cast<size_t>(i);
        EXPECT_EQ(Int32At(file, at), a.data.countsA[i + 1]);
        EXPECT_EQ(Int32At(file, at + 12), a.data.countsB[i + 1]);
        EXPECT_EQ(FloatAt(file, at + 24), a.traces.values[3][i + 1]) << "x first";
        EXPECT_EQ(FloatAt(file, at + 36), a.traces.values[1][i + 1]) << "then left";
        EXPECT_EQ(FloatAt(file, at + 48), a.traces.values[2][i + 1]) << "then right";
    }
}

TEST(DataFileLayout, SizeFollowsThePointsStored) {
    struct Case {
        int points;
        size_t size;
    };
    for (const Case c : {Case{0, 194}, Case{-4, 194}, Case{1, 214}, Case{2000, 40194}}) {
        Acquisition a = Filled(10);
        // Changed after the fill, so the size is shown to follow pointsPerScan and not the ten
        // entries that hold data. A negative count stores no points, like 0; 2000 points give 194
        // + 20 * 2000 = 40194.
        a.scan.pointsPerScan = static_cast<int16_t>(c.points);
        EXPECT_EQ(FileOf(a).size(), c.size) << c.points;
        EXPECT_EQ(DataFileSize(c.points), c.size) << c.points;
    }
}

TEST(DataFileLoad, StoreThenLoadGivesBackEveryByteAndLeavesLaterEntriesAlone) {
    for (const int n : {57, 2000}) {
        SCOPED_TRACE(n);
        const Acquisition stored = Filled(n);
        const std::string file =
            FileOf(stored, "a comment of sixty characters, all of them in use; 1234567");
        const auto contents = DecodeDataFile(file);
        ASSERT_TRUE(contents.has_value());
        Acquisition loaded = Filled(kMaxPoints);
        // FillAcquisition gives entry i the same value whatever n is. Without these marks, a load
        // that skipped countsA or ran on past N would leave the same numbers as a correct one.
        for (int i = 1; i <= kMaxPoints; ++i) {
            loaded.data.countsA[i] = -i;
        }
        ApplyDataFile(*contents, loaded.scan, loaded.data, loaded.traces);
        EXPECT_EQ(loaded.scan, stored.scan);
        // Encoding the loaded state again compares the comment, the scan state and all five arrays
        // up to N in one step.
        EXPECT_EQ(EncodeDataFile(contents->comment, loaded.scan, loaded.data, loaded.traces), file);
        // With N at the maximum there is no marked entry N + 1 to look at.
        if (n < kMaxPoints) {
            EXPECT_EQ(loaded.data.countsA[n + 1], -(n + 1)) << "entries beyond N keep theirs";
        }
    }
}

TEST(DataFileLoad, NoPointsReplacesTheScanStateOnly) {
    Acquisition stored = Filled(5);
    stored.scan.pointsPerScan = 0;
    // N + 1 is 1 here. The 5 left by Filled would be limited to 1 on loading, and the two states
    // would then differ.
    stored.scan.currentPoint = 1;
    const std::string file = FileOf(stored);
    ASSERT_EQ(file.size(), 194u);
    Acquisition loaded = Filled(8);
    const Acquisition before = loaded;
    ApplyDataFile(DecodeDataFile(file).value(), loaded.scan, loaded.data, loaded.traces);
    EXPECT_EQ(loaded.scan, stored.scan);
    EXPECT_EQ(loaded.data.countsA, before.data.countsA);
    EXPECT_EQ(loaded.traces.values, before.traces.values);
}

TEST(DataFileLoad, ARunningScanAndItsPositionComeBackAsStored) {
    Acquisition stored = Filled(40);
    stored.scan.scanRunning = true;
    stored.scan.scanPaused = true;
    stored.scan.currentPoint = 41;  // N + 1 is the most a file may hold
    Acquisition loaded;
    ApplyDataFile(DecodeDataFile(FileOf(stored)).value(), loaded.scan, loaded.data, loaded.traces);
    EXPECT_TRUE(loaded.scan.scanRunning);
    EXPECT_TRUE(loaded.scan.scanPaused);
    EXPECT_EQ(loaded.scan.currentPoint, 41);
}

// Decoding and applying differ here: DecodeDataFile passes 300 through, and ApplyDataFile lowers
// it to 10 + 1 = 11.
TEST(DataFileLoad, ACurrentPointBeyondTheStoredPointsIsLimitedToNPlusOne) {
    Acquisition stored = Filled(10);
    stored.scan.currentPoint = 300;  // Scan Pts lowered during a scan under DOS
    const auto contents = DecodeDataFile(FileOf(stored));
    ASSERT_TRUE(contents.has_value());
    EXPECT_EQ(contents->scan.currentPoint, 300) << "the file's contents are as stored";
    Acquisition loaded;
    ApplyDataFile(*contents, loaded.scan, loaded.data, loaded.traces);
    EXPECT_EQ(loaded.scan.currentPoint, 11);
}

TEST(DataFileLoad, APaddedFileLoadsAndItsTailIsIgnored) {
    const Acquisition stored = Filled(6);
    const std::string file = FileOf(stored);
    // Six points make 314 bytes, 58 past a multiple of 128, so 70 bytes of 0x1A, the DOS
    // end-of-file character, bring the file to 384. The length check must therefore accept more
    // bytes than the layout needs.
    const auto padded = DecodeDataFile(file + std::string(128 - file.size() % 128, '\x1A'));
    const auto exact = DecodeDataFile(file);
    ASSERT_TRUE(padded.has_value());
    EXPECT_EQ(padded->scan, exact->scan);
    EXPECT_EQ(padded->right, exact->right);
}

// Files that cannot be held or are cut short.
std::vector<std::pair<std::string, std::string>> RefusedFiles() {
    std::string tooMany = FileOf(Filled(2000));
    PutInt16At(tooMany, 62, 2001);
    // Brought to the full 40214 bytes that 2001 points would need, so the limit on points has to
    // refuse it, not the length.
    tooMany.resize(DataFileSize(2001));
    std::string huge = FileOf(Filled(3));
    PutInt16At(huge, 62, 32767);
    // 254 bytes. Cut to 193 it lacks the last byte of the header; cut to 253 it lacks the last
    // byte of the last array.
    const std::string three = FileOf(Filled(3));
    return {
        {"empty", ""},
        {"shorter than the header", three.substr(0, 193)},
        {"one byte short", three.substr(0, three.size() - 1)},
        {"2001 points", tooMany},
        {"32767 points with 3 stored", huge},
    };
}

TEST(DataFileLoad, FilesShorterThanTheirLayoutOrWithTooManyPointsAreRefused) {
    for (const auto& [name, bytes] : RefusedFiles()) {
        EXPECT_FALSE(DecodeDataFile(bytes).has_value()) << name;
    }
}

using DataFileProgram = DiskTest;

TEST_F(DataFileProgram, ALoadRedrawsThePlotAndShowsFiftyNineCharactersOfTheComment) {
    Acquisition stored = Filled(20);
    stored.scan.axisChannel = {2, 3, 1};
    Write("RUN1.530", FileOf(stored, std::string(59, 'x') + "Y"));
    // Queued before the call, since nothing can press a key while LoadDataFile runs. The empty
    // queue at the end shows that the box took it.
    host.PushKey(' ', kScanSpace);  // the message box
    LoadDataFile(p, "c:RUN1.530");
    EXPECT_EQ(p.scan, stored.scan);
    // Drew compares whole strings, so a text that still carried the Y would not match.
    EXPECT_TRUE(Drew(std::string(59, 'x'))) << "the 60th character is not shown";
    EXPECT_TRUE(Drew(" Press Any Key to Continue "));
    EXPECT_TRUE(host.keys.empty());
}

TEST_F(DataFileProgram, ARefusedFileShowsTheFileErrorAndChangesNothing) {
    FillAcquisition(p.scan, p.data, p.traces, 30);
    const ScanState scan = p.scan;
    const ScanData data = p.data;
    const TraceValues traces = p.traces;
    auto cases = RefusedFiles();
    // The bytes of this entry are not used: the loop knows it by its name and creates a directory,
    // a path that exists but cannot be read as a file.
    cases.push_back({"a directory", ""});
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(PathOf("BAD.530"));
        if (name == "a directory") {
            std::filesystem::create_directory(PathOf("BAD.530"));
        } else {
            Write("BAD.530", bytes);
        }
        // Cleared for each case, or the error text of an earlier file would satisfy the check.
        host.strings.clear();
        host.PushKey(' ', kScanSpace);
        LoadDataFile(p, "c:BAD.530");
        EXPECT_TRUE(Drew(" File Error in c:BAD.530"));
        EXPECT_EQ(p.scan, scan);
        EXPECT_EQ(p.data.countsA, data.countsA);
        EXPECT_EQ(p.traces.values, traces.values);
    }
}

TEST_F(DataFileProgram, AStoreWritesTheLayoutAndReplacesAnOldFile) {
    Write("RUN1.530", "an older file");
    FillAcquisition(p.scan, p.data, p.traces, 12);
    StoreDataFile(p, "c:RUN1.530", CommentOf("ABC"));
    EXPECT_EQ(Slurp("RUN1.530"), EncodeDataFile(CommentOf("ABC"), p.scan, p.data, p.traces));
    // A single name shows both that the old file was replaced and that no temporary stayed beside
    // it.
    EXPECT_EQ(Files(), std::vector<std::string>{"RUN1.530"});
}

// Files may grow only to `bytes` while the object lives; a write beyond fails as a full disk
// would, before the new file is complete.
class FileSizeLimit {
  public:
    // The limit holds for the whole process, so the object should live just around the write under
    // test.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // By default SIGXFSZ ends the process. Once it is ignored, the write beyond the limit
        // returns an error that the program can handle.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        // The hard limit stays as it was, because an unprivileged process could not raise it again
        // in the destructor.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, SIG_DFL);
    }

  private:
    rlimit old_{};
};

TEST_F(DataFileProgram, ASaveThatFailsBeforeTheRenameKeepsTheOldFileAndLeavesNoTemporary) {
    FillAcquisition(p.scan, p.data, p.traces, 5);
    StoreDataFile(p, "c:RUN1.530", CommentOf("the good one"));
    const std::string good = Slurp("RUN1.530");
    // 2000 points need 40194 bytes, far over the 4096 allowed below; the good file with its 5
    // points has 294.
    FillAcquisition(p.scan, p.data, p.traces, 2000);
    host.PushKey(' ', kScanSpace);
    {
        // The inner scope lifts the limit before the checks run.
        FileSizeLimit limit(4096);
        StoreDataFile(p, "c:RUN1.530", CommentOf("too large to be written"));
    }
    EXPECT_TRUE(Drew(" File Error in c:RUN1.530"));
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(Slurp("RUN1.530"), good);
    EXPECT_EQ(Files(), std::vector<std::string>{"RUN1.530"});
}

}  // namespace
