// The command server's analysis end to end: ql785 headless with --listen in demonstration mode,
// an acquisition of known counts loaded from a data file, its fits and their weighting asked
// for by a client.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "display/channels.h"
#include "files/records/data_file.h"
#include "tests/support/remote_run.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int kPoints = 100;
constexpr int kDemonstration = 4;

// Counts of a Lorentzian peak at point 25 (width 4 points) over points 1 to 50 and of two decays
// (lives 3 and 15 points) from point 51 on, with a little of B; the left axis shows A, the right
// A-B, the x axis the point number. The counts are whole numbers near the curves, deterministic.
std::string KnownAcquisition() {
    ScanState s;
    s.currentPoint = kPoints;
    s.pointsPerScan = kPoints;
    s.lastVisible = kPoints;
    s.axisChannel = {kChannelA, kChannelAMinusB, kChannelIndex};
    s.axisSpan = {700, 700, kPoints};
    ScanData data;
    for (int i = 1; i <= kPoints; ++i) {
        const double d = i - 51;
        const double u = (i - 25) / 4.0;
        const double curve = i <= 50 ? 20 + 400 / (1 + u * u)
                                     : 10 + 500 * std::exp(-d / 3) + 200 * std::exp(-d / 15);
        // A ripple of about one standard deviation, so that the fits have residuals.
        const double ripple = std::sqrt(curve) * std::sin(2.7 * i);
        data.countsA[i] = static_cast<int32_t>(std::lround(curve + ripple));
        data.countsB[i] = 3 + i % 4;
    }
    TraceValues traces;
    for (int axis = 1; axis <= 3; ++axis) {
        RecomputeTrace(s, data, traces, axis);
    }
    return EncodeDataFile(CommentOf("known counts"), s, data, traces);
}

class RemoteAnalysisTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.WriteConfig(kDemonstration);
        dir_.Write("known.530", KnownAcquisition());
        program_ = std::make_unique<ListeningProgram>(dir_.Path(), std::vector<std::string>{});
        ASSERT_NE(program_->Port(), 0) << program_->ErrorOutput();
        client_ = std::make_unique<RemoteClient>(program_->Port());
        client_->Send("MMEM:LOAD:DATA \"known\"\n");
        ASSERT_EQ(client_->Ask("TRAC:POIN?"), std::to_string(kPoints));
        ASSERT_EQ(client_->Ask("SYST:ERR?"), "0,\"No error\"");
    }
    // The error `line` leaves: the SYST:ERR? answer.
    std::string ErrorOf(const std::string& line) {
        client_->Send(line + "\n");
        return client_->Ask("SYST:ERR?").value_or("(none)");
    }
    // Ends the program; its event log.
    std::string Exit() {
        client_->Send("SYST:EXIT\n");
        EXPECT_EQ(program_->Wait(), 0);
        return dir_.Read("events.log");
    }

    ScratchDir dir_{testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<ListeningProgram> program_;
    std::unique_ptr<RemoteClient> client_;
};

TEST_F(RemoteAnalysisTest, TheWeightingIsKeptWhereTheTraceSuitsItAndRefusedWhereNot) {
    struct Case {
        std::string line;
        std::string error;      // the SYST:ERR? answer it leaves
        std::string weighting;  // CALC:FIT:WEIG? after it
    };
    constexpr char kNoError[] = "0,\"No error\"";
    const std::vector<Case> cases{
        {"CALC:FIT:WEIG POIS", kNoError, "POIS"},
        {"calc:fit:weighting mle,left", kNoError, "MLE"},
        {"CALC:FIT:WEIG NONE", kNoError, "NONE"},
        {"CALC:FIT:WEIG POISSON,LEFT", kNoError, "POIS"},
        // The weighting is the next fit's, whichever trace it fits: one that does not suit it
        // is refused then.
        {"CALC:FIT LIN,RIGHT,1,20",
         "-200,\"Execution error; No Weights: A Difference of Counts Is Not Poisson\"", "POIS"},
        // A-B is counts, but their difference is not Poisson.
        {"CALC:FIT:WEIG MLE,RIGHT",
         "-221,\"Settings conflict; No Weights: A Difference of Counts Is Not Poisson\"", "POIS"},
        {"CALC:FIT:WEIG NONE,RIGHT", kNoError, "NONE"},
        {"CALC:FIT:WEIG LSQ",
         "-224,\"Illegal parameter value; \"\"LSQ\"\" is none of NONE, "
         "POISson, MLE\"",
         "NONE"},
        {"CALC:FIT:WEIG POIS,X", "-224,", "NONE"},
        {"CALC:FIT:WEIG", "-109,", "NONE"},
        {"CALC:FIT:WEIG POIS,LEFT,1", "-108,", "NONE"},
        {"CALC:FIT:WEIG MLE", kNoError, "MLE"},
        // A smoothed trace holds no counts; the weighting stays as it was.
        {"CALC:SMO 5,LEFT", kNoError, "MLE"},
        {"CALC:FIT:WEIG POIS",
         "-221,\"Settings conflict; No Weights: The Trace Holds No Counts (Ratio, Calc or "
         "Smoothed)\"",
         "MLE"},
        {"CALC:FIT:WEIG NONE,LEFT", kNoError, "NONE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(c.line).rfind(c.error, 0), 0u) << c.line;
        EXPECT_EQ(client_->Ask("CALC:FIT:WEIG?"), c.weighting) << c.line;
    }
    const std::string log = Exit();
    EXPECT_NE(log.find("remote \"CALC:FIT:WEIG POIS\""), std::string::npos);
}

}  // namespace
