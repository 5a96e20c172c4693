// The recovery copy: written while a scan runs, offered at the next start, removed when the
// acquisition is saved or reset, and a file at its name that is no intact copy left alone. The
// last tests kill the program during a scan and start it again.

#include "files/recovery_copy.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "disk_fixture.h"
#include "files/data_files.h"
#include "files/disk_menu.h"
#include "frame/end_of_run.h"
#include "frame/menus.h"
#include "scan/scan_control.h"
#include "tests/support/program_run.h"

namespace {

// The messages for the copy on drive c:, as a program of the tests' own starts with it, and on
// drive C:, as the configuration file of a program run gives it.
std::string Damaged(char drive) {
    return std::string(" Recovery copy ") + drive + ":QL785.REC is damaged; it is left as it is";
}
std::string Offer(char drive) {
    return std::string("Interrupted scan in ") + drive +
           ":QL785.REC: F1 to load it; anything else to leave it";
}
const std::string kDamaged = Damaged('c');
const std::string kOffer = Offer('c');

// A program in demonstration mode, whose counter answers n at point n, with scans of five
// points and drive C on the test's directory.
class RecoveryCopyTest : public DiskTest {
  protected:
    static constexpr int kPoints = 5;

    RecoveryCopyTest() {
        p.link.linkKind = kLinkDemonstration;
        p.settings.scanPoints = kPoints;
        p.scan.pointsPerScan = kPoints;
    }

    void StartScans(int scans) {
        host.PushText(std::to_string(scans));
        PushEnter();
        ScanKey(p);
    }
    void CollectPoints(int points) {
        for (int i = 0; i < points; ++i) {
            ServiceScan(p);
        }
    }
    // The copy on the disk as read back; nothing when there is none or it is no intact copy.
    std::optional<DataFileContents> Copy() const {
        return DecodeRecoveryCopy(Slurp(kRecoveryFileName));
    }
    std::string CopyComment() const {
        const auto copy = Copy();
        return copy ? std::string(copy->comment.data(), copy->comment.size()) : "no copy";
    }
};

std::string CommentText(const std::string& progress) {
    return std::string(CommentOf("Recovery copy: " + progress).data(), kCommentLength);
}

using RecoveryCopy = RecoveryCopyTest;

TEST_F(RecoveryCopy, IsWrittenAtTheFirstPointThenEveryFiveSecondsAndAtTheEndOfEveryScan) {
    OfferRecoveryCopy(p, TakeDataFile);
    EXPECT_TRUE(Files().empty());
    EXPECT_FALSE(Drew(kOffer)) << "nothing to offer";
    StartScans(2);
    struct Pass {
        uint32_t ticksBefore;
        const char* copied;  // what the copy on the disk holds after the pass
    };
    const Pass passes[] = {
        {0, "scan 1 of 2, 1 of 5 points"},   // the first point is copied at once
        {0, "scan 1 of 2, 1 of 5 points"},   // then not before 91 ticks have passed
        {90, "scan 1 of 2, 1 of 5 points"},  //
        {1, "scan 1 of 2, 4 of 5 points"},   //
        {0, "scan 1 of 2, 5 of 5 points"},   // the end of a scan is always copied
        {0, "scan 1 of 2, 5 of 5 points"},   // the second scan's first point is not due
        {0, "scan 1 of 2, 5 of 5 points"},   //
        {0, "scan 1 of 2, 5 of 5 points"},   //
        {0, "scan 1 of 2, 5 of 5 points"},   //
        {0, "scan 2 of 2, 5 of 5 points"},   // the end of the run
    };
    for (size_t i = 0; i < std::size(passes); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i + 1));
        host.AdvanceTicks(passes[i].ticksBefore);
        ServiceScan(p);
        EXPECT_EQ(CopyComment(), CommentText(passes[i].copied));
    }
    ASSERT_FALSE(p.scan.scanRunning);
    // The whole acquisition, summed over both scans, as the scan end saw it: still running.
    ScanState atTheEnd = p.scan;
    atTheEnd.scanRunning = true;
    EXPECT_EQ(Slurp(kRecoveryFileName),
              EncodeDataFile(CommentOf("Recovery copy: scan 2 of 2, 5 of 5 points"), atTheEnd,
                             p.data, p.traces));
    EXPECT_EQ(p.data.countsA[4], 8);
    EXPECT_EQ(Files(), std::vector<std::string>{kRecoveryFileName}) << "no temporary file left";
}

enum class Next { Save, Reset, ResetDeclined, GetThenSave };

struct AfterScanCase {
    const char* name;
    Next next;
    std::vector<std::string> files;  // in the directory afterwards
};

class RecoveryCopyAfterScan : public RecoveryCopyTest,
                              public testing::WithParamInterface<AfterScanCase> {
  protected:
    void Save(const char* name) {
        PushFunctionKey(1);
        PushLine(name);
        PushLine("comment");
        PushEsc();
        DiskMenu(p);
    }
};

TEST_P(RecoveryCopyAfterScan, SavingOrResettingTheAcquisitionRemovesItsCopy) {
    Write("other.530", EncodeDataFile(CommentOf("other"), ScanState{}, ScanData{}, TraceValues{}));
    OfferRecoveryCopy(p, TakeDataFile);
    StartScans(1);
    CollectPoints(kPoints);
    ASSERT_TRUE(Copy());
    switch (GetParam().next) {
        case Next::Save:
            Save("run1");
            break;
        case Next::Reset:
            host.PushKey(0, FunctionKeyScan(6));
            ConfirmReset(p);
            break;
        case Next::ResetDeclined:
            PushEsc();
            ConfirmReset(p);
            break;
        case Next::GetThenSave:
            // The loaded file replaces the acquisition; the copy keeps the one replaced.
            PushFunctionKey(2);
            PushLine("other");
            PushEnter();
            PushEsc();
            DiskMenu(p);
            Save("run1");
            break;
    }
    EXPECT_EQ(Files(), GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryCopyAfterScan,
    testing::Values(AfterScanCase{"Save", Next::Save, {"other.530", "run1.530"}},
                    AfterScanCase{"Reset", Next::Reset, {"other.530"}},
                    AfterScanCase{"ResetDeclined", Next::ResetDeclined, {"QL785.REC", "other.530"}},
                    AfterScanCase{
                        "GetThenSave", Next::GetThenSave, {"QL785.REC", "other.530", "run1.530"}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the run had done when it ended.
enum class Before {
    ScanRunning,
    ScanPaused,
    ScanDone,
    DataFileLoaded,
    EarlierCopyLeft,
    EarlierCopyLoaded
};

// What became of the copy: gone, left as it was, or written anew with every completed point.
enum class AtEnd { Removed, Unchanged, Refreshed };

struct EndCase {
    const char* name;
    Before before;
    EndReason end;
    AtEnd copy;
};

class RecoveryCopyAtTheEnd : public RecoveryCopyTest,
                             public testing::WithParamInterface<EndCase> {};

// The copy of a scan cut short by a stop, a client's exit or a lost link holds every point
// completed, not only those of its last timed copy.
TEST_P(RecoveryCopyAtTheEnd, GoesWithAQuitAClosedWindowOrAStopThatInterruptsNoScan) {
    const EndCase& c = GetParam();
    Write("other.530", EncodeDataFile(CommentOf("other"), ScanState{}, ScanData{}, TraceValues{}));
    const bool earlier =
        c.before == Before::EarlierCopyLeft || c.before == Before::EarlierCopyLoaded;
    if (earlier) {
        ScanState scan;
        ScanData data;
        TraceValues traces;
        Write(kRecoveryFileName, EncodeDataFile(CommentOf("earlier"), scan, data, traces));
        if (c.before == Before::EarlierCopyLoaded) {
            PushFunctionKey(1);
            PushEnter();  // the comment's message box
        } else {
            PushEsc();
        }
    }
    OfferRecoveryCopy(p, TakeDataFile);
    const bool cutShort = c.before == Before::ScanRunning || c.before == Before::ScanPaused;
    if (!earlier) {
        StartScans(1);
        CollectPoints(cutShort ? 3 : kPoints);
    }
    if (c.before == Before::ScanPaused) {
        ScanKey(p);
    }
    if (c.before == Before::DataFileLoaded) {
        PushFunctionKey(2);
        PushLine("other");
        PushEnter();
        PushEsc();
        DiskMenu(p);
    }
    ASSERT_TRUE(Copy());
    const std::string before = Slurp(kRecoveryFileName);
    if (cutShort) {
        ASSERT_EQ(CopyComment(), CommentText("scan 1 of 1, 1 of 5 points")) << "the timed copy";
    }
    const RecoveryAtEnd recovery = SettleEndOfRun(p, c.end);
    EXPECT_EQ(recovery == RecoveryAtEnd::Kept, c.copy == AtEnd::Refreshed);
    switch (c.copy) {
        case AtEnd::Removed:
            EXPECT_EQ(Files(), std::vector<std::string>{"other.530"});
            break;
        case AtEnd::Unchanged:
            EXPECT_EQ(Slurp(kRecoveryFileName), before);
            break;
        case AtEnd::Refreshed: {
            EXPECT_EQ(CopyComment(), CommentText("scan 1 of 1, 3 of 5 points"));
            const auto copy = Copy();
            ASSERT_TRUE(copy);
            for (int point = 1; point <= 3; ++point) {
                EXPECT_EQ(copy->countsA[static_cast<size_t>(point - 1)], point) << point;
            }
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryCopyAtTheEnd,
    testing::Values(
        EndCase{"QuitDuringAScan", Before::ScanRunning, EndReason::Quit, AtEnd::Removed},
        EndCase{"QuitAfterAnUnsavedScan", Before::ScanDone, EndReason::Quit, AtEnd::Removed},
        EndCase{"QuitAfterADataFileReplacedTheScan", Before::DataFileLoaded, EndReason::Quit,
                AtEnd::Removed},
        EndCase{"QuitWithAnEarlierCopyLoaded", Before::EarlierCopyLoaded, EndReason::Quit,
                AtEnd::Removed},
        EndCase{"QuitWithAnEarlierCopyLeftAtTheStart", Before::EarlierCopyLeft, EndReason::Quit,
                AtEnd::Unchanged},
        EndCase{"WindowClosedDuringAScan", Before::ScanRunning, EndReason::WindowClosed,
                AtEnd::Removed},
        EndCase{"StoppedDuringAScan", Before::ScanRunning, EndReason::Stopped, AtEnd::Refreshed},
        EndCase{"StoppedDuringAPausedScan", Before::ScanPaused, EndReason::Stopped,
                AtEnd::Refreshed},
        EndCase{"StoppedAfterAnUnsavedScan", Before::ScanDone, EndReason::Stopped, AtEnd::Removed},
        EndCase{"ClientExitDuringAScan", Before::ScanRunning, EndReason::ClientExit,
                AtEnd::Refreshed},
        EndCase{"ClientExitDuringAPausedScan", Before::ScanPaused, EndReason::ClientExit,
                AtEnd::Refreshed},
        EndCase{"ClientExitAfterAnUnsavedScan", Before::ScanDone, EndReason::ClientExit,
                AtEnd::Removed},
        EndCase{"LinkLostDuringAScan", Before::ScanRunning, EndReason::LinkLost, AtEnd::Refreshed},
        EndCase{"LinkLostAfterAnUnsavedScan", Before::ScanDone, EndReason::LinkLost,
                AtEnd::Unchanged},
        EndCase{"ScriptEndedAfterAScan", Before::ScanDone, EndReason::ScriptEnded,
                AtEnd::Unchanged}),
    [](const auto& info) { return std::string(info.param.name); });

// An acquisition of three points, interrupted in its second scan, as a copy holds it.
std::string InterruptedCopy(ScanState& scan, ScanData& data, TraceValues& traces) {
    FillAcquisition(scan, data, traces, 3);
    scan.scanRunning = true;
    scan.scanPaused = true;
    scan.currentPoint = 2;
    return EncodeDataFile(CommentOf("Recovery copy: scan 3 of 7, 1 of 3 points"), scan, data,
                          traces);
}

TEST_F(RecoveryCopy, AnIntactCopyIsOfferedAndF1LoadsItWithItsScanStopped) {
    ScanState scan;
    ScanData data;
    TraceValues traces;
    const std::string copy = InterruptedCopy(scan, data, traces);
    Write(kRecoveryFileName, copy);
    PushFunctionKey(1);
    PushEnter();  // the comment's message box
    OfferRecoveryCopy(p, TakeDataFile);
    EXPECT_TRUE(Drew(kOffer));
    EXPECT_TRUE(Drew(std::string(CommentOf("Recovery copy: scan 3 of 7, 1 of 3 points").data(),
                                 kCommentLength - 1)));
    EXPECT_FALSE(p.scan.scanRunning);
    EXPECT_FALSE(p.scan.scanPaused);
    EXPECT_EQ(p.scan.currentScan, 3);
    EXPECT_EQ(p.scan.currentPoint, 2);
    EXPECT_EQ(p.data.countsA, data.countsA);
    EXPECT_EQ(p.traces.values, traces.values);
    EXPECT_EQ(Slurp(kRecoveryFileName), copy);
    // The loaded copy holds the acquisition in memory: a reset removes it.
    host.PushKey(0, FunctionKeyScan(6));
    ConfirmReset(p);
    EXPECT_TRUE(Files().empty());
}

TEST_F(RecoveryCopy, AnyOtherKeyLeavesTheCopyUntilTheNextScanReplacesIt) {
    ScanState scan;
    ScanData data;
    TraceValues traces;
    const std::string copy = InterruptedCopy(scan, data, traces);
    Write(kRecoveryFileName, copy);
    PushEsc();
    OfferRecoveryCopy(p, TakeDataFile);
    EXPECT_TRUE(Drew(kOffer));
    EXPECT_EQ(p.scan.currentScan, 1) << "nothing loaded";
    EXPECT_EQ(p.data.countsA[1], 0);
    EXPECT_EQ(Slurp(kRecoveryFileName), copy);
    // A reset before any scan does not remove a copy that holds no acquisition of this run.
    host.PushKey(0, FunctionKeyScan(6));
    ConfirmReset(p);
    EXPECT_EQ(Slurp(kRecoveryFileName), copy);
    StartScans(1);
    CollectPoints(1);
    EXPECT_EQ(CopyComment(), CommentText("scan 1 of 1, 1 of 5 points"));
}

struct DamagedCase {
    const char* name;
    std::string (*make)(const std::string& intact);  // the file's bytes from an intact copy's
};

class DamagedRecoveryCopy : public RecoveryCopyTest,
                            public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedRecoveryCopy, IsReportedAndLeftAsItIsAllRun) {
    ScanState scan;
    ScanData data;
    TraceValues traces;
    const std::string bytes = GetParam().make(InterruptedCopy(scan, data, traces));
    Write(kRecoveryFileName, bytes);
    PushEnter();  // the message box
    OfferRecoveryCopy(p, TakeDataFile);
    EXPECT_TRUE(Drew(kDamaged));
    EXPECT_TRUE(Drew(" Scans get no recovery copy while it is there "));
    EXPECT_FALSE(Drew(kOffer));
    EXPECT_EQ(p.scan.currentScan, 1) << "nothing loaded";
    EXPECT_EQ(p.data.countsA[1], 0);
    // A whole scan and its reset neither write over it nor remove it.
    StartScans(1);
    CollectPoints(kPoints);
    host.PushKey(0, FunctionKeyScan(6));
    ConfirmReset(p);
    EXPECT_EQ(Files(), std::vector<std::string>{kRecoveryFileName});
    EXPECT_EQ(Slurp(kRecoveryFileName), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedRecoveryCopy,
    testing::Values(
        DamagedCase{"CutShort", [](const std::string& b) { return b.substr(0, b.size() - 1); }},
        DamagedCase{"LongerThanItsLayout", [](const std::string& b) { return b + '\0'; }},
        DamagedCase{"OnlyPartOfItsHeader", [](const std::string& b) { return b.substr(0, 100); }},
        DamagedCase{"MorePointsThanMemoryHolds",
                    [](const std::string& b) {
                        std::string more = b;
                        more[62] = static_cast<char>(2001 & 0xFF);  // pointsPerScan 2001
                        more[63] = static_cast<char>(2001 >> 8);
                        return more + std::string(20 * 1998, '\0');
                    }},
        // Its scan state would put the cursor outside the arrays.
        DamagedCase{"APointBeforeTheFirst",
                    [](const std::string& b) {
                        std::string hostile = b;
                        hostile[60] = '\x00';  // currentPoint -32768
                        hostile[61] = '\x80';
                        return hostile;
                    }},
        DamagedCase{"AChannelOutsideTheList",
                    [](const std::string& b) {
                        std::string hostile = b;
                        hostile[70] = 14;  // the x axis' channel
                        return hostile;
                    }},
        DamagedCase{"Empty", [](const std::string&) { return std::string(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecoveryCopy, SomethingThatIsNotAFileAtItsNameIsLeftAlone) {
    std::filesystem::create_directory(PathOf(kRecoveryFileName));
    PushEnter();
    OfferRecoveryCopy(p, TakeDataFile);
    EXPECT_TRUE(Drew(kDamaged));
    StartScans(1);
    CollectPoints(kPoints);
    EXPECT_TRUE(std::filesystem::is_directory(PathOf(kRecoveryFileName)));
    EXPECT_FALSE(Drew(" Recovery copy c:QL785.REC cannot be written")) << "not even tried";
}

TEST_F(RecoveryCopy, AFailedWriteIsReportedOnceUntilACopyIsWrittenAgain) {
    OfferRecoveryCopy(p, TakeDataFile);
    // Something appears at the name after the start, where no copy can replace it.
    std::filesystem::create_directory(PathOf(kRecoveryFileName));
    StartScans(1);
    PushEnter();  // the one message box
    CollectPoints(kPoints);
    EXPECT_EQ(TimesDrawn(" Recovery copy c:QL785.REC cannot be written"), 1);
    EXPECT_TRUE(Drew(" The scan goes on without it "));
    EXPECT_FALSE(p.scan.scanRunning) << "the scan ran to its end";
    EXPECT_TRUE(std::filesystem::is_directory(PathOf(kRecoveryFileName)));

    std::filesystem::remove(PathOf(kRecoveryFileName));
    host.PushKey(0, FunctionKeyScan(6));
    ConfirmReset(p);
    StartScans(1);
    CollectPoints(1);
    EXPECT_EQ(CopyComment(), CommentText("scan 1 of 1, 1 of 5 points"));
    std::filesystem::remove(PathOf(kRecoveryFileName));
    std::filesystem::create_directory(PathOf(kRecoveryFileName));
    PushEnter();
    CollectPoints(kPoints - 1);
    EXPECT_EQ(TimesDrawn(" Recovery copy c:QL785.REC cannot be written"), 2)
        << "told again after a copy was written";
}

// The headless program, started in the directory with its event log on a pipe that this test
// reads while the program runs.
class WatchedRun {
  public:
    WatchedRun(const ScratchDir& dir, const std::string& script) {
        dir.Write("killed-keys.txt", script);
        const std::string fifo = dir.PathOf("events.fifo");
        if (::mkfifo(fifo.c_str(), 0600) != 0) {
            ADD_FAILURE() << "mkfifo failed";
            return;
        }
        // Open before the program does, so that it finds a reader.
        events_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(dir.Path().c_str()) != 0) {
                ::_exit(127);
            }
            const int out = ::open("killed-output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execl(QL785_BINARY, QL785_BINARY, "--headless", "--keys", "killed-keys.txt",
                    "--events", "events.fifo", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~WatchedRun() {
        Kill();
        if (events_ >= 0) {
            ::close(events_);
        }
    }

    // The next line of the event log; nothing when the log ends or no line comes for a minute
    // (a bound on a broken run, not a pause: a line normally follows within milliseconds).
    std::optional<std::string> NextLine() {
        for (;;) {
            if (const auto end = pending_.find('\n'); end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            pollfd waiting{events_, POLLIN, 0};
            if (::poll(&waiting, 1, 60000) <= 0) {
                return std::nullopt;
            }
            char buffer[4096];
            const ssize_t n = ::read(events_, buffer, sizeof buffer);
            if (n > 0) {
                pending_.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 && (waiting.revents & POLLHUP)) {
                return std::nullopt;
            }
        }
    }

    // SIGKILL, then the end of the program: true when the signal ended it.
    bool Kill() {
        if (pid_ <= 0) {
            return false;
        }
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

  private:
    pid_t pid_ = -1;
    int events_ = -1;
    std::string pending_;
};

using RecoveryAcrossRuns = ProgramTest;

TEST_F(RecoveryAcrossRuns, AScanKilledMidwayComesBackAtTheNextStart) {
    dir.WriteConfig(kLinkDemonstration);
    int loggedScan = 0;
    int loggedPoint = 0;
    {
        WatchedRun run(dir, "F1\n\"30000\"\nEnter\nwait 1000000\n");
        // Killed once at least three scans of 100 points have been copied.
        while (loggedScan < 3) {
            const auto line = run.NextLine();
            ASSERT_TRUE(line) << "the run ended before its third copy";
            std::sscanf(line->c_str(), "%*d recovery copy \"C:QL785.REC\" scan %d point %d",
                        &loggedScan, &loggedPoint);
        }
        ASSERT_TRUE(run.Kill()) << "the program was still running when it was killed";
    }
    const auto copy = DecodeRecoveryCopy(dir.Read(kRecoveryFileName));
    ASSERT_TRUE(copy);
    const ScanState& s = copy->scan;
    EXPECT_TRUE(s.scanRunning);
    EXPECT_EQ(s.scansRequested, 30000);
    ASSERT_EQ(s.pointsPerScan, 100);
    // The copy on the disk is the last one logged or a later one.
    EXPECT_GE(s.currentScan * 1000 + s.currentPoint, loggedScan * 1000 + loggedPoint);
    // The demonstration counter gives n at point n: points before the current one hold the sum
    // of currentScan scans, those after it of one scan fewer, and the current point either (a
    // copy at the end of a scan has every point summed).
    const int k = s.currentScan;
    for (int n = 1; n <= 100; ++n) {
        SCOPED_TRACE("point " + std::to_string(n));
        const int32_t a = copy->countsA[static_cast<size_t>(n - 1)];
        if (n < s.currentPoint) {
            EXPECT_EQ(a, k * n);
        } else if (n > s.currentPoint) {
            EXPECT_EQ(a, (k - 1) * n);
        } else {
            EXPECT_TRUE(a == k * n || a == (k - 1) * n) << a;
        }
        EXPECT_EQ(copy->countsB[static_cast<size_t>(n - 1)], a);
    }

    // The next start offers the copy; F1 loads it, and saving it removes the copy.
    const ProgramRun next = RunProgram(
        dir, "F1\nEnter\nF4\nF1\n\"kept\"\nEnter\n\"after the crash\"\nEnter\nEsc\nF7\nF1\n");
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_TRUE(next.Drew(Offer('C')));
    EXPECT_TRUE(next.Logged("recovery copy \"C:QL785.REC\" removed"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / kRecoveryFileName));
    const auto kept = DecodeDataFile(dir.Read("kept.530"));
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->scan.scanRunning) << "loaded with the scan stopped";
    EXPECT_EQ(kept->scan.currentScan, s.currentScan);
    EXPECT_EQ(kept->scan.currentPoint, s.currentPoint);
    EXPECT_EQ(kept->countsA, copy->countsA);
    EXPECT_EQ(kept->countsB, copy->countsB);
    EXPECT_EQ(kept->x, copy->x);
    EXPECT_EQ(kept->left, copy->left);
    EXPECT_EQ(kept->right, copy->right);
}

TEST_F(RecoveryAcrossRuns, AConfirmedQuitDuringOrAfterAnUnsavedScanLeavesNothingToOffer) {
    dir.WriteConfig(kLinkDemonstration);
    struct Case {
        const char* what;
        const char* keys;
    };
    const Case cases[] = {
        {"during the scan", "F1\n\"30000\"\nEnter\nwait 20\nF7\nF1\n"},
        {"after the scan", "F1\n\"1\"\nEnter\nwait 200\nF7\nF1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = RunProgram(dir, c.keys);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(run.Logged("recovery copy \"C:QL785.REC\" removed"));
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / kRecoveryFileName));
        const ProgramRun next = RunProgram(dir, "F7\nF1\n");
        EXPECT_EQ(next.status, 0) << next.output;
        EXPECT_FALSE(next.Drew(Offer('C')));
    }
}

TEST_F(RecoveryAcrossRuns, ADamagedCopyIsReportedAtTheStartAndOutlivesARunWithAScan) {
    dir.WriteConfig(kLinkDemonstration);
    const std::string damaged =
        EncodeDataFile(CommentOf("cut"), ScanState{}, ScanData{}, TraceValues{}) + "x";
    dir.Write(kRecoveryFileName, damaged);
    const ProgramRun run = RunProgram(dir, "Enter\nF1\nEnter\nwait 20\nF6\nF6\nF7\nF1\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.Drew(Damaged('C')));
    EXPECT_TRUE(run.Logged("recovery copy \"C:QL785.REC\" refused"));
    EXPECT_EQ(dir.Read(kRecoveryFileName), damaged);
}

}  // namespace
