// An acquisition that a client drives against the simulated counter on its pseudo-terminal: a
// change that would reshape it is refused and the acquisition finishes whole, and every orderly
// end in its middle (SYST:EXIT, a stop signal, a lost link) leaves a recovery copy holding every
// point the stream delivered.

#include <gtest/gtest.h>

#ifdef QL530_SIM_BINARY

#include <signal.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/recovery_copy.h"
#include "tests/support/remote_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sim_process.h"

namespace {

// The counts of a point line of the stream, by its point.
using StreamedCounts = std::map<int, std::pair<int, int>>;

// The number after "\"NAME\":" in a line of the stream.
int Field(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const size_t at = line.find(key);
    return at == std::string::npos ? -1 : std::stoi(line.substr(at + key.size()));
}

class RemoteAcquisition : public ::testing::Test {
  protected:
    void Start(const std::vector<std::string>& simArgs) {
        sim_ = std::make_unique<SimProcess>(simArgs);
        ASSERT_FALSE(sim_->Path().empty());
        dir_.WriteConfig(1);
        program_ = std::make_unique<ListeningProgram>(
            dir_.Path(), std::vector<std::string>{"--serial-port", sim_->Path()});
        ASSERT_NE(program_->Port(), 0) << program_->ErrorOutput();
        stream_ = std::make_unique<RemoteClient>(program_->Port());
        client_ = std::make_unique<RemoteClient>(program_->Port());
        stream_->Send("SYST:STRE ON\n");
        ASSERT_EQ(client_->Ask("*OPC?"), "1");  // the stream is one before the start is served
    }

    // Reads the stream until `points` point lines came (0: until it ends); the lines that are
    // no point lines are kept in `events_`.
    void Follow(size_t points) {
        size_t seen = 0;
        while (points == 0 || seen < points) {
            const std::optional<std::string> line = stream_->Line();
            if (!line) {
                return;
            }
            if (line->rfind("{\"scan\":", 0) == 0) {
                counts_[Field(*line, "point")] = {Field(*line, "a"), Field(*line, "b")};
                ++seen;
            } else {
                events_.push_back(*line);
            }
        }
    }

    // The program's end: the stream's last lines, and a recovery copy holding every point the
    // stream delivered, with exactly those counts.
    void ExpectCopyOfEveryStreamedPoint() {
        Follow(0);
        ASSERT_FALSE(events_.empty());
        EXPECT_EQ(events_.back(), "{\"event\":\"exit\",\"recovery_copy\":true}");
        const auto copy = DecodeRecoveryCopy(dir_.Read(kRecoveryFileName));
        ASSERT_TRUE(copy) << "no intact recovery copy";
        ASSERT_FALSE(counts_.empty());
        for (const auto& [point, ab] : counts_) {
            ASSERT_LE(static_cast<size_t>(point), copy->countsA.size());
            EXPECT_EQ(copy->countsA[static_cast<size_t>(point - 1)], ab.first) << point;
            EXPECT_EQ(copy->countsB[static_cast<size_t>(point - 1)], ab.second) << point;
        }
        std::string comment(copy->comment.data(), copy->comment.size());
        comment.erase(comment.find_last_not_of(' ') + 1);
        EXPECT_EQ(comment, "Recovery copy: scan 1 of 1, " + std::to_string(counts_.size()) +
                               " of 400 points");
    }

    ScratchDir dir_{testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<SimProcess> sim_;
    std::unique_ptr<ListeningProgram> program_;
    std::unique_ptr<RemoteClient> stream_;
    std::unique_ptr<RemoteClient> client_;
    StreamedCounts counts_;
    std::vector<std::string> events_;
};

// The counter would count to another last point than the acquisition collects, which would
// then never end: the change is refused, and the acquisition ends with all its points.
TEST_F(RemoteAcquisition, ANumberOfPointsSentDuringAScanIsRefusedAndTheScanFinishesWhole) {
    Start({"--seed", "5", "--setup", "CP2,1E4;DT0"});
    client_->Send("SETT:NP 400;INIT\n");
    Follow(5);
    struct Change {
        const char* before;  // what the acquisition is made to do first
        const char* change;
    };
    for (const Change c : {Change{"", "SETT:NP 100"}, Change{"SCAN:PAUS", "SETT:NP 100"},
                           Change{"SCAN:RES", "SETT:NE 1"}}) {
        if (*c.before != '\0') {
            client_->Send(std::string(c.before) + "\n");
        }
        client_->Send(std::string(c.change) + "\n");
        const std::string error = client_->Ask("SYST:ERR?").value_or("");
        EXPECT_EQ(error.rfind("-221,\"Settings conflict; N", 0), 0u) << c.change << ": " << error;
        EXPECT_NE(error.find("cannot change while an acquisition is running or paused"),
                  std::string::npos)
            << error;
    }
    client_->Send("SETT:NP 400\n");  // the number it has already: nothing changes
    EXPECT_EQ(client_->Ask("SYST:ERR?"), "0,\"No error\"");
    EXPECT_EQ(client_->Ask("*OPC?"), "1");
    EXPECT_EQ(client_->Ask("SCAN:STAT?"), "DONE,1,400,400,1");
    EXPECT_EQ(client_->Ask("SETT:NP?"), "400");
    client_->Send("SETT:NP 100\n");  // free again once the acquisition ended
    EXPECT_EQ(client_->Ask("SYST:ERR?"), "0,\"No error\"");
    EXPECT_EQ(client_->Ask("SETT:NP?"), "100");
}

// SYST:EXIT and the stop signals in the middle of a running or paused acquisition.
TEST_F(RemoteAcquisition, AnOrderlyEndMidScanLeavesACopyOfEveryCompletedPoint) {
    struct Case {
        const char* name;
        bool paused;
        int signal;  // 0: SYST:EXIT
    };
    for (const Case& c :
         {Case{"SYST:EXIT", false, 0}, Case{"SYST:EXIT while paused", true, 0},
          Case{"SIGTERM", false, SIGTERM}, Case{"SIGHUP while paused", true, SIGHUP}}) {
        SCOPED_TRACE(c.name);
        counts_.clear();
        events_.clear();
        Start({"--seed", "5", "--setup", "CP2,1E4;DT0"});
        client_->Send("SETT:NP 400;INIT\n");
        Follow(20);
        if (c.paused) {
            client_->Send("SCAN:PAUS\n");
            EXPECT_EQ(Fields(client_->Ask("SCAN:STAT?").value_or(""))[0], "PAUSED");
        }
        if (c.signal == 0) {
            client_->Send("SYST:EXIT\n");
        } else {
            program_->Signal(c.signal);
        }
        EXPECT_EQ(program_->Wait(), 0);
        ExpectCopyOfEveryStreamedPoint();
    }
}

// The line goes dead during the scan (start-up takes about 45 command lines, a point two).
TEST_F(RemoteAcquisition, ALostLinkMidScanLeavesACopyOfEveryCompletedPoint) {
    Start({"--seed", "5", "--setup", "CP2,1E4;DT0", "--hang-up-after", "110"});
    client_->Send("SETT:NP 400;INIT\n");
    EXPECT_EQ(program_->Wait(), 4);
    ExpectCopyOfEveryStreamedPoint();
    ASSERT_GE(events_.size(), 2u);
    EXPECT_EQ(events_[events_.size() - 2], "{\"event\":\"link_lost\"}");
}

}  // namespace

#endif
