// ql530-export: data files as CSV and JSON.

#include "files/export/export_text.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "files/export/export_tool.h"
#include "tests/support/scratch_dir.h"

namespace {

// Two points, the comment with a CP437 micro sign (0xE6), channels A, B against Index.
std::string KnownBytes() {
    ScanState s;
    // Two points are filled below, and the tests expect two rows or array entries from them; the
    // rest of the scan state is left at its defaults, which the JSON test also spells out.
    s.currentPoint = 3;
    s.pointsPerScan = 2;
    // The order is left, right, x: the exports below show channels 2, 3 and 1 as A, B and Index.
    s.axisChannel = {2, 3, 1};
    s.axisMin = {9.0f, -1.5f, 1.0f};
    s.axisSpan = {12.0f, 3.0f, 1.0f};
    s.calibrationSet = true;
    s.calValue = {0.1f, 2.5e-7f};
    ScanData d;
    TraceValues t;
    // Points count from 1 in these arrays, but from 0 in the vectors of DataFileContents, where
    // right[0] is point 1.
    d.countsA[1] = 10;
    d.countsA[2] = 20;
    d.countsB[1] = -5;
    // The largest 32-bit signed integer has no exact float: a conversion on the way would print
    // 2147483648 and fail the tests.
    d.countsB[2] = 2147483647;
    t.values[3][1] = 1;
    t.values[3][2] = 2;
    t.values[1][1] = 10;
    t.values[1][2] = 20;
    // The nearest float to 0.1 is not exactly 0.1, so the text must be the short form that names
    // the float, not the digits of its widened double.
    t.values[2][1] = 0.1f;
    t.values[2][2] = -1e-30f;
    // The quotes and the comma exercise JSON's escaping. The micro sign must leave as the two
    // UTF-8 bytes C2 B5, not as the single byte E6.
    return EncodeDataFile(CommentOf("Gate 5 \xE6s, \"hot\""), s, d, t);
}

DataFileContents KnownFile() {
    // The value passes through the encoder and the decoder, so a fault in either shows up here
    // too. value() throws when nothing was decoded, which fails the calling test.
    return DecodeDataFile(KnownBytes()).value();
}

TEST(ExportText, CsvHasTheHeaderRowFirstWithTheChannelsAndARowForEachPoint) {
    EXPECT_EQ(CsvOf(KnownFile()),
              "point,countsA,countsB,x (Index),left (A),right (B)\n"
              "1,10,-5,1,10,0.1\n"
              "2,20,2147483647,2,20,-1e-30\n");
}

TEST(ExportText, DeviationsOfTracesThatHoldCountsAndNoneForOthers) {
    // Left A holds its counts (10, 20); right B shows values that are not its counts.
    EXPECT_EQ(CsvOf(KnownFile(), ExportColumns::Deviations),
              "point,countsA,countsB,x (Index),left (A),right (B),sd left,sd right\n"
              "1,10,-5,1,10,0.1,3.1622777,\n"
              "2,20,2147483647,2,20,-1e-30,4.472136,\n");
    // The same gaps that are empty fields in CSV are null in JSON, so sdRight keeps one entry per
    // point and stays in step with the other arrays. The left figures are sqrt(10) and sqrt(20).
    const std::string json = JsonOf(KnownFile(), ExportColumns::Deviations);
    EXPECT_NE(json.find("\"sdLeft\": [3.1622777, 4.472136]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"sdRight\": [null, null]"), std::string::npos) << json;
    // A-B against A+B's variance, and B's own counts.
    DataFileContents file = KnownFile();
    // Channel 4 is A-B. With A = 10, 20 and B = 6, 5 the left trace must hold 4 and 15 to count as
    // its counts. Variances add even in a difference, so its deviations are sqrt(10 + 6) = 4 and
    // sqrt(20 + 5) = 5.
    file.scan.axisChannel = {4, 3, 1};
    file.countsB = {6, 5};
    file.left = {4, 15};
    file.right = {6, 5};
    const std::string csv = CsvOf(file, ExportColumns::Deviations);
    EXPECT_NE(csv.find("1,10,6,1,4,6,4,2.4494898\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("2,20,5,2,15,5,5,2.236068\n"), std::string::npos) << csv;
    // Without the option the text is as before.
    EXPECT_EQ(CsvOf(KnownFile(), ExportColumns::Stored), CsvOf(KnownFile()));
    EXPECT_EQ(JsonOf(KnownFile()).find("sdLeft"), std::string::npos);
}

TEST(ExportText, JsonHasEveryFieldOfTheScanStateByNameAndTheArrays) {
    // The comparison is of the whole text, so a new field, a changed default such as spareSpan's
    // 2000, another field order or another number format all fail here. Whole reals lose their
    // point: 9.0f is written as 9.
    EXPECT_EQ(JsonOf(KnownFile()),
              R"({
  "comment": "Gate 5 )"
              "\xC2\xB5"
              R"(s, \"hot\"",
  "scanState": {
    "currentPoint": 3,
    "pointsPerScan": 2,
    "scanRunning": false,
    "axisChannel": [2, 3, 1],
    "currentScan": 1,
    "firstVisible": 1,
    "lastVisible": 0,
    "scansRequested": 1,
    "axisMin": [9, -1.5, 1],
    "spareMin": 0,
    "axisSpan": [12, 3, 1],
    "spareSpan": 2000,
    "scanPaused": false,
    "scanDiscLevel": [0, 0, 0],
    "scanDiscStep": [0, 0, 0],
    "scanGateDelay": [0, 0],
    "scanGateSpare": [0, 0],
    "scanGateStep": [0, 0],
    "scanPortLevel": [0, 0],
    "scanPortStep": [0, 0],
    "calibrationSet": true,
    "nextCalPoint": 0,
    "calPoint": [0, 0],
    "calValue": [0.1, 2.5e-07]
  },
  "channels": {
    "left": "A",
    "right": "B",
    "x": "Index"
  },
  "countsA": [10, 20],
  "countsB": [-5, 2147483647],
  "x": [1, 2],
  "left": [10, 20],
  "right": [0.1, -1e-30]
}
)");
}

TEST(ExportText, RealsThatAreNotFiniteAreNullInJsonAndChannelsOutsideTheTableByNumber) {
    DataFileContents file = KnownFile();
    // JSON has no literal for NaN, so the value becomes null there, while CSV writes nan. Entry 0
    // is point 1.
    file.right[0] = std::numeric_limits<float>::quiet_NaN();
    file.scan.axisChannel[1] = 99;
    EXPECT_NE(JsonOf(file).find("\"right\": [null, -1e-30]"), std::string::npos);
    EXPECT_NE(JsonOf(file).find("\"right\": \"channel 99\""), std::string::npos);
    EXPECT_NE(CsvOf(file).find("right (channel 99)\n1,10,-5,1,10,nan\n"), std::string::npos);
}

// A file that cannot be opened reads as an empty string, so a missing output shows as a failed
// comparison, not as an exception.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// The shell splits args into words, so several options and files go in one string. Running inside
// the scratch directory lets tests use bare file names and keeps every output there.
ToolRun RunTool(const ScratchDir& dir, const std::string& args) {
    const std::string command = "cd '" + dir.Path().string() + "' && '" QL530_EXPORT_BINARY "' " +
                                args + " > out.txt 2> err.txt";
    const int raw = std::system(command.c_str());
    // std::system returns only after the command has ended, so both files are complete when read.
    // Exit codes lie in 0 .. 255, so -1 cannot be mistaken for one when the shell did not exit
    // normally.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir.Path() / "out.txt"),
            Slurp(dir.Path() / "err.txt")};
}

class ExportTool : public testing::Test {
  protected:
    ExportTool() { dir.Write("RUN1.530", KnownBytes()); }
    // The directory carries the running test's name, which keeps tests' files apart.
    // current_test_info() is null outside a test, so this fixture can be built only by googletest.
    // The member is ready before the constructor's body writes RUN1.530 into it.
    ScratchDir dir{testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(ExportTool, WritesCsvAndJsonBesideTheFileAndKeepsAnExistingOne) {
    ToolRun run = RunTool(dir, "RUN1.530");
    EXPECT_EQ(run.status, kExportDone) << run.err;
    EXPECT_EQ(Slurp(dir.Path() / "RUN1.csv"), CsvOf(KnownFile()));
    run = RunTool(dir, "--json RUN1.530");
    EXPECT_EQ(run.status, kExportDone) << run.err;
    EXPECT_EQ(Slurp(dir.Path() / "RUN1.json"), JsonOf(KnownFile()));

    // Text that no export would produce shows whether the file was touched: it must survive the
    // plain run and give way only to --replace.
    dir.Write("RUN1.csv", "my own notes");
    run = RunTool(dir, "RUN1.530");
    EXPECT_EQ(run.status, kExportSomeFailed);
    EXPECT_NE(run.err.find("RUN1.csv exists"), std::string::npos) << run.err;
    EXPECT_EQ(Slurp(dir.Path() / "RUN1.csv"), "my own notes");
    run = RunTool(dir, "--replace RUN1.530");
    EXPECT_EQ(run.status, kExportDone);
    EXPECT_EQ(Slurp(dir.Path() / "RUN1.csv"), CsvOf(KnownFile()));
}

TEST_F(ExportTool, StdoutTakesEveryFileAndAFileThatIsNoDataFileIsNamed) {
    dir.Write("SHORT.530", std::string(193, ' '));
    // The good file stands both before and after the bad ones: its CSV must appear twice, which
    // shows that a failure does not stop the files that follow, though the status still reports
    // it.
    const ToolRun run = RunTool(dir, "--stdout RUN1.530 SHORT.530 MISSING.530 RUN1.530");
    EXPECT_EQ(run.status, kExportSomeFailed);
    EXPECT_EQ(run.out, CsvOf(KnownFile()) + CsvOf(KnownFile()));
    EXPECT_NE(run.err.find("SHORT.530: not a data file"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("MISSING.530"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "SHORT.csv"));
}

TEST_F(ExportTool, ADataFileNamedLikeItsOutputIsNeverReplaced) {
    dir.Write("RUN2.csv", KnownBytes());
    // Swapping the extension for .csv gives the input's own name here, so writing would destroy
    // the measurements. --replace is given to show that it does not lift this refusal.
    const ToolRun run = RunTool(dir, "--replace RUN2.csv");
    EXPECT_EQ(run.status, kExportSomeFailed);
    EXPECT_NE(run.err.find("is the data file itself"), std::string::npos) << run.err;
    EXPECT_EQ(Slurp(dir.Path() / "RUN2.csv"), KnownBytes());
}

TEST_F(ExportTool, DeviationsAreWrittenOnlyWhenAskedFor) {
    ToolRun run = RunTool(dir, "--stdout --deviations RUN1.530");
    EXPECT_EQ(run.status, kExportDone) << run.err;
    EXPECT_EQ(run.out, CsvOf(KnownFile(), ExportColumns::Deviations));
    run = RunTool(dir, "--stdout --json --deviations RUN1.530");
    EXPECT_EQ(run.out, JsonOf(KnownFile(), ExportColumns::Deviations));
}

TEST_F(ExportTool, ABadCommandLineShowsTheUsage) {
    // One line names no file; the other names a good file, so the unknown option alone must be
    // enough to bring up the usage.
    for (const char* args : {"", "--xml RUN1.530"}) {
        const ToolRun run = RunTool(dir, args);
        EXPECT_EQ(run.status, kExportUsage) << args;
        EXPECT_NE(run.err.find("usage: ql530-export"), std::string::npos) << args;
    }
}

}  // namespace
