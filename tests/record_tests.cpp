// The record of every pass: the HDF5 writer on the disk (never over what is there, every pass
// read back), the sums the program keeps instead of the passes, and the acquisition keeping its
// record through a fake one: what it is told and when, a record that fails, recording off, and
// passes left out of the totals and taken in again.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "display/channels.h"
#include "files/data_files.h"
#include "files/record_keeping.h"
#include "frame/screen/screen.h"
#include "frame/startup.h"
#include "record/hdf5_record.h"
#include "record/pass_sums.h"
#include "scan/scan_control.h"
#include "tests/support/noting_host.h"
#include "tests/support/scratch_dir.h"

namespace {

// Tests the record of passes at three levels: the HDF5 writer on real files in a scratch
// directory, PassSums against figures worked out from the passes themselves, and the acquisition
// driven from StartAcquisition through ServiceScan with a FakeRecord in place of the writer. The
// program gets that fake from p.record.make. The fake puts its calls as lines into a list of the
// fixture, so their order can be compared, and it can be told to fail at one of them. Points and
// passes count from 1, and a count of -1 stands for a point without data.
RecordHeader HeaderOf(int points) {
    RecordHeader h;
    h.fileName = "C:TEST.h5";
    h.creator = "QL785 test";
    h.programName = "QL785";
    h.startTime = "2027-01-04T15:30:12+01:00";
    h.points = points;
    h.settings = {{"CM", 1, "A-B for Preset T"}, {"DT", 0.5, {}}};
    h.link = {{"kind", "demonstration"}};
    return h;
}

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RecordWriter : public testing::Test {
  protected:
    ScratchDir dir{testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::string PathOf(const std::string& name) const { return (dir.Path() / name).string(); }
};

TEST_F(RecordWriter, NeverWritesOverAnythingAtItsName) {
    dir.Write("kept.txt", "the user's own");
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const std::vector<Case> cases{
        {"a file", [&](const auto& at) { dir.Write(at.filename().string(), "older bytes"); }},
        {"a link to a file",
         [&](const auto& at) { std::filesystem::create_symlink(dir.Path() / "kept.txt", at); }},
        {"a link to nothing",
         [&](const auto& at) { std::filesystem::create_symlink(dir.Path() / "absent.txt", at); }},
        {"a directory", [](const auto& at) { std::filesystem::create_directory(at); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path at = dir.Path() / (std::string(c.what) + ".h5");
        c.make(at);
        // symlink_status looks at the link itself, so a link replaced by a file would show even if
        // the name still led somewhere.
        const auto before = std::filesystem::symlink_status(at).type();
        // This one follows links: the link to a file gives the bytes of kept.txt, while the link
        // to nothing and the directory give an empty string.
        const std::string bytes = std::filesystem::is_regular_file(at) ? Slurp(at) : "";
        const auto made = CreateHdf5Record(at.string(), HeaderOf(3));
        ASSERT_TRUE(std::holds_alternative<std::string>(made));
        EXPECT_NE(std::get<std::string>(made).find("cannot create"), std::string::npos);
        EXPECT_EQ(std::filesystem::symlink_status(at).type(), before);
        if (!bytes.empty()) {
            EXPECT_EQ(Slurp(at), bytes);
        }
    }
    EXPECT_EQ(Slurp(dir.Path() / "kept.txt"), "the user's own");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "absent.txt"));
}

TEST_F(RecordWriter, ReadsBackEveryPassAndMarksThemAfterTheClose) {
    auto made = CreateHdf5Record(PathOf("r.h5"), HeaderOf(3));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<AcquisitionRecord>>(made))
        << std::get<std::string>(made);
    auto& record = *std::get<std::unique_ptr<AcquisitionRecord>>(made);
    const SteppedValues stepped{};
    record.BeginPass(1, 0.0);
    for (int i = 1; i <= 3; ++i) {
        record.AddPoint(i, 10 * i, i, stepped);
    }
    record.EndPass(1.0);
    record.BeginPass(2, 1.0);
    record.AddPoint(1, 7, 8, stepped);
    // Pass 2 has one point of three by now: the flush makes it readable while the record is still
    // open.
    record.Flush();
    const auto running = record.ReadPass(2);
    ASSERT_TRUE(running);
    EXPECT_EQ(running->a, (std::vector<int32_t>{7, -1, -1})) << "points to come are missing";
    // Neither flushed nor ended by EndPass: Close has to write it, which gives 8, 6, -1 for b
    // below.
    record.AddPoint(2, 5, 6, stepped);
    record.Close("2027-01-04T15:31:00+01:00");
    record.MarkPass(1, PassMark::Excluded);
    const auto first = record.ReadPass(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->a, (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(first->b, (std::vector<int32_t>{1, 2, 3}));
    const auto second = record.ReadPass(2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->b, (std::vector<int32_t>{8, 6, -1})) << "written at the close";
    EXPECT_FALSE(record.ReadPass(3));
    EXPECT_FALSE(record.Fault()) << *record.Fault();
}

TEST_F(RecordWriter, ARecordReplacedOnTheDiskIsNeitherReadNorWritten) {
    auto made = CreateHdf5Record(PathOf("r.h5"), HeaderOf(2));
    auto& record = *std::get<std::unique_ptr<AcquisitionRecord>>(made);
    record.BeginPass(1, 0.0);
    record.EndPass(0.5);
    record.Close("2027-01-04T15:31:00+01:00");
    std::filesystem::rename(PathOf("r.h5"), PathOf("moved.h5"));
    dir.Write("r.h5", "someone else's file");
    // The record is closed, so the mark has to go to whatever now stands at its name; the writer
    // must notice that this is another file and leave it alone.
    record.MarkPass(1, PassMark::Excluded);
    ASSERT_TRUE(record.Fault());
    EXPECT_NE(record.Fault()->find("no longer the one written"), std::string::npos);
    EXPECT_EQ(Slurp(dir.Path() / "r.h5"), "someone else's file");
}

TEST_F(RecordWriter, AMissingDirectoryIsAFaultWithItsReason) {
    const auto made = CreateHdf5Record(PathOf("absent/r.h5"), HeaderOf(2));
    ASSERT_TRUE(std::holds_alternative<std::string>(made));
    EXPECT_NE(std::get<std::string>(made).find("No such file or directory"), std::string::npos)
        << std::get<std::string>(made);
}

// The scatter of passes from the sums, against the sample variance computed from the passes.
TEST(PassSumsTest, GiveTheVarianceOfTheTotalAndTheDispersionOfThePasses) {
    // Worked for the mix {1, 0}: the mean of a is 440 / 4 = 110, the squared deviations 100, 100,
    // 400 and 400 add up to 1000, s2 is 1000 / 3 = 333.3, the variance of the total 4 * 333.3 =
    // 1333.3 and the dispersion 333.3 / 110 = 3.03.
    const std::vector<std::pair<int32_t, int32_t>> passes{{100, 10}, {120, 4}, {90, 7}, {130, 1}};
    struct Case {
        CountMix mix;
    };
    PassSums sums;
    sums.Reset(1);
    for (const auto& [a, b] : passes) {
        sums.Add(1, a, b);
    }
    // The factors of a and b: either channel alone, the difference and the sum. One set of sums
    // answers all four, so it must also carry how a and b vary together.
    for (const CountMix mix : {CountMix{1, 0}, CountMix{0, 1}, CountMix{1, -1}, CountMix{1, 1}}) {
        SCOPED_TRACE(std::to_string(mix.a) + "," + std::to_string(mix.b));
        double mean = 0;
        for (const auto& [a, b] : passes) {
            mean += mix.a * a + mix.b * b;
        }
        mean /= passes.size();
        double s2 = 0;
        for (const auto& [a, b] : passes) {
            const double d = mix.a * a + mix.b * b - mean;
            s2 += d * d;
        }
        s2 /= passes.size() - 1;
        ASSERT_TRUE(sums.TotalVariance(1, mix));
        // The total is the sum of the passes, so with independent passes its variance is s2 times
        // their number.
        EXPECT_NEAR(*sums.TotalVariance(1, mix), s2 * passes.size(), 1e-9);
        EXPECT_NEAR(*sums.Dispersion(1, mix), s2 / mean, 1e-12);
    }
    // Remove needs the same counts that were added, as the sums do not hold the single passes.
    // From 100 and 120 the mean is 110 and s2 is 200 / 1, so the total of two has 400.
    sums.Remove(1, 130, 1);
    sums.Remove(1, 90, 7);
    EXPECT_NEAR(*sums.TotalVariance(1, {1, 0}), 200.0 * 2, 1e-9) << "passes 100 and 120 left";
    sums.Remove(1, 120, 4);
    EXPECT_EQ(sums.Passes(1), 1);
    EXPECT_FALSE(sums.TotalVariance(1, {1, 0})) << "one pass has no scatter";
    EXPECT_FALSE(sums.TotalVariance(2, {1, 0})) << "no such point";
}

// What the acquisition tells a record: each call as a line; passes kept for reading back.
class FakeRecord final : public AcquisitionRecord {
  public:
    explicit FakeRecord(std::vector<std::string>& calls, int failAt)
        : calls_(calls), failAt_(failAt) {}
    void BeginPass(int pass, double) override {
        Call("begin " + std::to_string(pass));
        pass_ = pass;
    }
    void AddPoint(int point, int32_t a, int32_t b, const SteppedValues&) override {
        Call("point " + std::to_string(point) + " " + std::to_string(a) + " " + std::to_string(b));
        // The lists grow to the point given and never shrink; points passed over stay at -1. The
        // counts are kept even after a fault, when Call writes no more lines.
        auto& counts = passes_[pass_];
        counts.a.resize(static_cast<size_t>(std::max<int>(point, counts.a.size())), -1);
        counts.b.resize(counts.a.size(), -1);
        counts.a[static_cast<size_t>(point - 1)] = a;
        counts.b[static_cast<size_t>(point - 1)] = b;
    }
    void EndPass(double) override { Call("end"); }
    // Goes round Call, so it neither appears in the list of calls nor counts towards failAt.
    void WriteTotals(std::span<const int32_t> a, std::span<const int32_t>) override {
        totals.assign(a.begin(), a.end());
    }
    void SetTitle(const std::string& title) override { Call("title " + title); }
    // Leaves the counts of the pass as they are, since an excluded pass must be read again to be
    // included.
    void MarkPass(int pass, PassMark mark) override {
        Call((mark == PassMark::Excluded ? "exclude " : "include ") + std::to_string(pass));
    }
    void Flush() override { Call("flush"); }
    void Close(const std::string&) override { Call("close"); }
    std::optional<PassCounts> ReadPass(int pass) override {
        const auto found = passes_.find(pass);
        return found == passes_.end() ? std::nullopt : std::optional(found->second);
    }
    const std::optional<std::string>& Fault() const override { return fault_; }

    std::vector<int32_t> totals;

  private:
    // Calls are counted from 1 and the failing one is not listed: with failAt 4 three lines stand,
    // then the fault silences what follows. With 0 it never fails, as the number compared is at
    // least 1.
    void Call(const std::string& line) {
        if (fault_) {
            return;
        }
        if (static_cast<int>(calls_.size()) + 1 == failAt_) {
            fault_ = "No space left on device";
            return;
        }
        calls_.push_back(line);
    }
    std::vector<std::string>& calls_;
    int failAt_;
    int pass_ = 0;
    std::map<int, PassCounts> passes_;
    std::optional<std::string> fault_;
};

// A program in demonstration mode (its counter answers n at point n) with scans of three points
// and a fake record.
class RecordKeeping : public testing::Test {
  protected:
    static constexpr int kPoints = 3;

    RecordKeeping() : gfx(DisplayKind::Colour720x348, host), p(gfx, host) {
        p.link.linkKind = kLinkDemonstration;
        ConnectProgram(p);
        SetUpScreen(p);
        p.frame.drives.Map('C', dir.Path().string());
        p.settings.scanPoints = kPoints;
        // failAt is read when the record is made, so a test sets it before Acquire. The pointer in
        // fake does not own the record and must not be used once the program has let the record
        // go.
        p.record.make = [this](const std::string& path, const RecordHeader& header)
            -> std::variant<std::unique_ptr<AcquisitionRecord>, std::string> {
            paths.push_back(path);
            headers.push_back(header);
            auto record = std::make_unique<FakeRecord>(calls, failAt);
            fake = record.get();
            return record;
        };
    }

    void Acquire(int passes) {
        p.scan.scansRequested = static_cast<int16_t>(passes);
        StartAcquisition(p);
        while (p.scan.scanRunning) {
            ServiceScan(p);
        }
    }
    int Drawn(const std::string& text) const {
        return static_cast<int>(std::count_if(host.strings.begin(), host.strings.end(),
                                              [&](const auto& s) { return s.text == text; }));
    }

    ScratchDir dir{testing::UnitTest::GetInstance()->current_test_info()->name()};
    // Members are built in the order declared: gfx takes host and p takes both, so these three
    // must keep their order.
    NotingHost host;
    Gfx gfx;
    Program p;
    std::vector<std::string> calls;
    std::vector<std::string> paths;
    std::vector<RecordHeader> headers;
    int failAt = 0;
    FakeRecord* fake = nullptr;
};

TEST_F(RecordKeeping, IsToldEveryPointOfEveryPassAndTheEnd) {
    Acquire(2);
    // A pass is flushed when it ends, except the last, where the close takes the place of the
    // flush.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "begin 1", "point 1 1 1", "point 2 2 2", "point 3 3 3", "end", "flush",
                         "begin 2", "point 1 1 1", "point 2 2 2", "point 3 3 3", "end", "close"}));
    ASSERT_EQ(paths.size(), 1u);
    const std::string name = std::filesystem::path(paths[0]).filename().string();
    EXPECT_EQ(name.rfind("QL785-", 0), 0u) << name;
    // The length of the date and time is compared, not their digits: 6 + 8 + 1 + 6 + 3 = 24
    // characters.
    EXPECT_EQ(name.size(), std::string("QL785-20270104-153012.h5").size()) << name;
    EXPECT_EQ(p.record.name, "c:" + name);
    EXPECT_EQ(fake->totals, (std::vector<int32_t>{2, 4, 6}));
    EXPECT_EQ(headers[0].points, kPoints);
    EXPECT_EQ(RecordedPasses(p), 2);
}

TEST_F(RecordKeeping, FlushesOnceASecondAndAtAPause) {
    // Enough points for the pass to be still running after twenty calls; a scan that ended would
    // close the record.
    p.settings.scanPoints = 40;
    p.scan.scansRequested = 1;
    StartAcquisition(p);
    for (int i = 0; i < 20; ++i) {
        host.AdvanceTicks(2);
        ServiceScan(p);
    }
    PauseScan(p);
    const auto flushes = std::count(calls.begin(), calls.end(), "flush");
    // 40 ticks: a flush after 18 and after 36, and the pause's own.
    EXPECT_EQ(flushes, 3);
    EXPECT_EQ(calls.back(), "flush");
}

TEST_F(RecordKeeping, ARecordThatFailsIsToldOnceAndTheScanGoesOn) {
    failAt = 4;  // the third point
    Acquire(2);
    const std::string told = " Record " + p.record.name + " stopped; the scan goes on ";
    // Pass 2 still follows after the fault, and must not bring a second message on the screen or a
    // second event.
    EXPECT_EQ(Drawn(told), 1);
    const auto noted = std::count_if(host.events.begin(), host.events.end(), [](const auto& e) {
        return e.find("stopped: No space left on device") != std::string::npos;
    });
    EXPECT_EQ(noted, 1);
    // Index 3 is point 3, the one the record failed on: 3 from each pass, so its counts were not
    // lost with the record.
    EXPECT_EQ(p.data.countsA[3], 6) << "both passes counted";
    EXPECT_FALSE(p.scan.scanRunning);
    const auto refusal = MarkPass(p, 1, PassMark::Excluded);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("the record stopped"), std::string::npos) << *refusal;
}

TEST_F(RecordKeeping, RecordingOffMakesNoRecordAndLeavesPassesIn) {
    SetRecording(p, RecordSwitch::Off);
    Acquire(2);
    EXPECT_TRUE(paths.empty());
    EXPECT_TRUE(p.record.name.empty());
    const auto refusal = MarkPass(p, 1, PassMark::Excluded);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, "the acquisition has no record to read the pass from");
    // Recording is switched on again and the old acquisition reset before the next; the single
    // path below shows that the first run made no record.
    SetRecording(p, RecordSwitch::On);
    ResetAcquisition(p);
    Acquire(1);
    EXPECT_EQ(paths.size(), 1u) << "on again for the next acquisition";
}

TEST_F(RecordKeeping, APassLeftOutLeavesTheTotalsTheTracesAndTheScatterOfTheOthers) {
    Acquire(3);
    EXPECT_EQ(p.data.countsA[2], 6);
    // No value means done, a text is the reason for refusing. Point 2 had 2 from each of three
    // passes, so 6 - 2 = 4 is left.
    ASSERT_EQ(MarkPass(p, 2, PassMark::Excluded), std::nullopt);
    EXPECT_EQ(p.data.countsA[2], 4);
    EXPECT_EQ(p.data.countsB[3], 6);
    EXPECT_EQ(p.traces.values[1][2], ChannelValue(p.scan, p.data, 1, 2));
    EXPECT_EQ(p.record.sums.Passes(2), 2);
    // Totals of all three passes would be 3, 6, 9; without pass 2 the record is given 2, 4, 6.
    EXPECT_EQ(fake->totals, (std::vector<int32_t>{2, 4, 6}));
    EXPECT_EQ(calls.back(), "exclude 2");
    // Marking again must not subtract again, which would leave 2 at point 2.
    ASSERT_EQ(MarkPass(p, 2, PassMark::Excluded), std::nullopt) << "twice is once";
    EXPECT_EQ(p.data.countsA[2], 4);
    ASSERT_EQ(MarkPass(p, 2, PassMark::Included), std::nullopt);
    EXPECT_EQ(p.data.countsA[2], 6);
    EXPECT_EQ(calls.back(), "include 2");
    for (const int pass : {0, 4}) {
        const auto refusal = MarkPass(p, pass, PassMark::Excluded);
        ASSERT_TRUE(refusal);
        EXPECT_NE(refusal->find("not a completed pass"), std::string::npos) << *refusal;
    }
}

TEST_F(RecordKeeping, TheSaveGivesItsTitleAndAResetClosesIt) {
    Acquire(1);
    // The title reaches the record although the scan has ended and Close has been called by then.
    ASSERT_TRUE(WriteDataFile(p, "C:RUN1.530", CommentOf("first light")));
    EXPECT_EQ(calls.back(), "title first light");
    ResetAcquisition(p);
    EXPECT_TRUE(p.record.name.empty());
    std::string why;
    EXPECT_FALSE(RecordedPass(p, 1, why));
    EXPECT_NE(why.find("not a pass"), std::string::npos) << why;
}

}  // namespace
