// The remote commands of the plot's menus end to end: ql785 headless with --listen in
// demonstration mode, where point i of every scan counts i in A and in B, driven over TCP. Each
// change is checked through the queries and the traces it leaves, and the screen it draws.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/link_config.h"
#include "tests/support/png_pixels.h"
#include "tests/support/remote_run.h"
#include "tests/support/scratch_dir.h"

namespace {

std::vector<float> Reals(const std::string& line) {
    std::vector<float> values;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');) {
        values.push_back(std::stof(field));
    }
    return values;
}

class RemotePlotTest : public ::testing::Test {
  protected:
    // A finished demonstration acquisition of the counter's 100 points (a demonstration counter
    // keeps no setting).
    void StartWithScan() {
        dir_.WriteConfig(kLinkDemonstration);
        program_ = std::make_unique<ListeningProgram>(dir_.Path(), std::vector<std::string>{});
        ASSERT_NE(program_->Port(), 0) << program_->ErrorOutput();
        client_ = std::make_unique<RemoteClient>(program_->Port());
        client_->Send("INIT\n");
        ASSERT_EQ(Ask("*OPC?"), "1");
        complete_ = std::stoi(Ask("TRAC:POIN?"));
        ASSERT_GE(complete_, kPoints - 1);
    }
    std::string Ask(const std::string& query) { return client_->Ask(query).value_or("(none)"); }
    std::vector<float> Values(const std::string& query) { return Reals(Ask(query)); }
    // Sends the commands and expects no error of them.
    void Run(const std::string& commands) {
        client_->Send(commands + "\n");
        EXPECT_EQ(Ask("SYST:ERR?"), "0,\"No error\"") << commands;
    }
    int Exit() {
        client_->Send("SYST:EXIT\n");
        return program_->Wait();
    }

    static constexpr int kPoints = 100;
    ScratchDir dir_{testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<ListeningProgram> program_;
    std::unique_ptr<RemoteClient> client_;
    int complete_ = 0;
};

TEST_F(RemotePlotTest, ChannelsRangesZoomAndAutoscaleOfTheAxes) {
    StartWithScan();
    EXPECT_EQ(Ask("DISP:AXIS1:CHAN?"), "\"A\"");
    EXPECT_EQ(Ask("DISP:AXIS2:CHAN?"), "\"B\"");
    EXPECT_EQ(Ask("DISP:AXIS3:CHAN?"), "\"Index\"");

    // A-B of equal counts is 0 everywhere: recomputed, and autoscaled to -1 .. 1.
    Run("DISP:AXIS2:CHAN \"A-B\"");
    EXPECT_EQ(Ask("DISP:AXIS2:CHAN?"), "\"A-B\"");
    EXPECT_EQ(Values("TRAC:DATA? RIGHT"), std::vector<float>(static_cast<size_t>(complete_), 0));
    EXPECT_EQ(Ask("DISP:AXIS2:RANG?"), "-1,1");
    Run("DISP:AXIS2:CHAN 3;DISP:AXIS:CHAN disca;DISP:AXIS1:CHAN a");
    EXPECT_EQ(Ask("DISP:AXIS2:CHAN?"), "\"B\"");
    EXPECT_EQ(Values("TRAC:DATA? RIGHT").at(4), 5.0f);

    Run("DISP:AXIS1:RANG 0,40");
    EXPECT_EQ(Ask("DISP:AXIS1:RANG?"), "0,40");
    Run("DISP:AXIS1:ZOOM IN");  // about the middle
    EXPECT_EQ(Ask("DISP:AXIS1:RANG?"), "10,30");
    Run("DISP:AXIS1:ZOOM OUT,10");  // about the lower end
    EXPECT_EQ(Ask("DISP:AXIS:RANG?"), "-10,30");

    // The vertical axes autoscale over the points inside the x range, with a tenth of the
    // values' range added at each end; the x axis over all of them, with none.
    Run("DISP:AXIS3:RANG 5,10;DISP:AXIS1:AUTO");
    EXPECT_EQ(Values("DISP:AXIS1:RANG?"), (std::vector<float>{4.5f, 10.5f}));
    Run("DISP:AXIS3:AUTO");
    EXPECT_EQ(Ask("DISP:AXIS3:RANG?"), "1,100");  // Index: 1 to the points of the scan

    EXPECT_EQ(Exit(), 0);
    const std::string log = dir_.Read("events.log");
    for (const char* line : {"remote \"DISP:AXIS2:CHAN \\x22A-B\\x22\"",
                             "remote \"DISP:AXIS1:ZOOM OUT,10\"", "remote \"DISP:AXIS3:AUTO\""}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

// "Cal" at point i: the line through the two calibration points, extended beyond them.
float Cal(int i, int p0, float x0, int p1, float x1) {
    return x0 + static_cast<float>(i - p0) * (x1 - x0) / static_cast<float>(p1 - p0);
}

// The upper end of a range is its lower end plus its span, rounded.
void ExpectRange(const std::vector<float>& range, float min, float max) {
    ASSERT_EQ(range.size(), 2u);
    EXPECT_FLOAT_EQ(range[0], min);
    EXPECT_FLOAT_EQ(range[1], max);
}

TEST_F(RemotePlotTest, PointValuesCalibrationAndArithmeticChangeTheTraces) {
    StartWithScan();
    Run("TRAC:POIN:VAL LEFT,3,-7.5");
    EXPECT_EQ(Values("TRAC:DATA? LEFT").at(2), -7.5f);
    EXPECT_EQ(Values("TRAC:DATA? RIGHT").at(2), 3.0f);

    Run("CALC:XCAL 10,5,20,7;DISP:AXIS3:CHAN CAL");
    EXPECT_EQ(Ask("CALC:XCAL?"), "10,5,20,7");
    std::vector<float> x = Values("TRAC:DATA? X");
    EXPECT_FLOAT_EQ(x.at(0), 3.2f);
    EXPECT_FLOAT_EQ(x.at(14), 6.0f);
    ExpectRange(Values("DISP:AXIS3:RANG?"), x.front(), x.back());
    // A new calibration whose first point lies on the old second one: taken in the other
    // order, the x axis recomputed and rescaled to it at once.
    Run("CALC:XCAL 20,0,10,1");
    EXPECT_EQ(Ask("CALC:XCAL?"), "10,1,20,0");
    x = Values("TRAC:DATA? X");
    EXPECT_FLOAT_EQ(x.at(0), Cal(1, 10, 1, 20, 0));
    EXPECT_FLOAT_EQ(x.back(), Cal(complete_, 10, 1, 20, 0));
    ExpectRange(Values("DISP:AXIS3:RANG?"), x.back(), x.front());

    Run("CALC:ARIT RIGHT,MULT,2");
    EXPECT_EQ(Values("TRAC:DATA? RIGHT").at(9), 20.0f);
    Run("CALC:ARIT RIGHT,LOG");
    EXPECT_FLOAT_EQ(Values("TRAC:DATA? RIGHT").at(4), 1.0f);
    Run("CALC:ARIT RIGHT,EXP10;CALC:ARIT LEFT,ADD,RIGHT");
    const std::vector<float> left = Values("TRAC:DATA? LEFT");
    EXPECT_FLOAT_EQ(left.at(2), -7.5f + 6.0f);
    EXPECT_FLOAT_EQ(left.at(9), 30.0f);
    Run("CALC:ARIT LEFT,SUB,LEFT;CALC:ARIT LEFT,AUTO");
    EXPECT_EQ(Values("TRAC:DATA? LEFT"), std::vector<float>(static_cast<size_t>(complete_), 0));
    EXPECT_EQ(Ask("DISP:AXIS1:RANG?"), "-1,1");

    // An axis that shows no channel is neither target nor operand.
    Run("DISP:AXIS1:CHAN NULL");
    for (const char* line : {"CALC:ARIT RIGHT,ADD,LEFT", "TRAC:POIN:VAL LEFT,1,1"}) {
        client_->Send(std::string(line) + "\n");
        EXPECT_EQ(Ask("SYST:ERR?"), "-221,\"Settings conflict; the left axis shows no channel\"")
            << line;
    }
    EXPECT_EQ(Exit(), 0);
}

TEST_F(RemotePlotTest, ALabelIsDrawnInItsCellsAndNowhereElse) {
    StartWithScan();
    const auto picture = [&](const char* file) {
        client_->Send("HCOP:DATA?\n");
        std::ofstream(dir_.Path() / file, std::ios::binary) << client_->Block().value_or("");
        return ReadPng(dir_.Path() / file);
    };
    const RgbImage before = picture("before.png");
    Run("LAB:TEXT 60,3,\"PEAK 1\"");
    const RgbImage after = picture("after.png");
    ASSERT_EQ(before.width, 720);
    ASSERT_EQ(after.height, before.height);
    // Cells of 9 x 14 pixels; the text stands on the baseline at the cell's corner.
    int changed = 0;
    for (int y = 0; y < before.height; ++y) {
        for (int x = 0; x < before.width; ++x) {
            if (before.At(x, y) != after.At(x, y)) {
                ++changed;
                EXPECT_TRUE(x >= 60 * 9 && x < 66 * 9 && y >= 2 * 14 && y < 4 * 14)
                    << x << "," << y;
            }
        }
    }
    EXPECT_GT(changed, 20);
    EXPECT_EQ(Exit(), 0);
}

TEST_F(RemotePlotTest, BadParametersLeaveTheirErrorsAndChangeNothing) {
    StartWithScan();
    Run("DISP:AXIS1:RANG 0,40");
    struct Case {
        const char* line;
        const char* error;  // the start of the SYST:ERR? answer
    };
    const std::vector<Case> cases{
        {"DISP:AXIS4:RANG 0,1", "-114,\"Header suffix out of range; AXIS4"},
        {"DISP:AXIS1:RANG 5,5", "-222,"},
        {"DISP:AXIS1:RANG 5,-5", "-222,"},
        {"DISP:AXIS1:RANG 0,inf", "-222,"},
        {"DISP:AXIS1:RANG -3e38,3e38", "-222,"},
        {"DISP:AXIS1:RANG 0", "-109,"},
        {"DISP:AXIS1:RANG low,high", "-104,"},
        {"DISP:AXIS1:ZOOM SIDEWAYS", "-224,"},
        {"DISP:AXIS1:ZOOM IN,41", "-222,"},
        {"DISP:AXIS1:AUTO 1", "-108,"},
        {"DISP:AXIS1:CHAN CAL", "-224,"},
        {"DISP:AXIS2:CHAN 13", "-222,"},
        {"DISP:AXIS3:CHAN CAL", "-221,\"Settings conflict; No Calibration Chosen!"},
        {"TRAC:POIN:VAL LEFT,0,1", "-222,"},
        {"TRAC:POIN:VAL LEFT,101,1", "-222,"},
        {"TRAC:POIN:VAL UP,1,1", "-224,"},
        {"TRAC:POIN:VAL LEFT,1,nan", "-222,"},
        {"CALC:XCAL 3,1,3,2", "-222,"},
        {"CALC:XCAL 3,1,4", "-109,"},
        {"CALC:XCAL?", "-221,\"Settings conflict; no calibration is set\""},
        {"CALC:ARIT LEFT,LOG,2", "-108,"},
        {"CALC:ARIT LEFT,ADD", "-109,"},
        {"CALC:ARIT LEFT,POW", "-224,"},
        {"CALC:ARIT LEFT,ADD,UP", "-224,"},
        {"LAB:TEXT 79,0,\"AB\"", "-222,"},
        {"LAB:TEXT 80,0,\"A\"", "-222,"},
        {"LAB:TEXT 0,24,\"A\"", "-222,"},
        {"LAB:TEXT 0,0,AB", "-104,"},
    };
    const std::string left = Ask("TRAC:DATA? LEFT");
    for (const Case& c : cases) {
        client_->Send(std::string(c.line) + "\n");
        const std::string error = Ask("SYST:ERR?");
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.line << ": " << error;
        EXPECT_EQ(Ask("SYST:ERR?"), "0,\"No error\"") << c.line;
    }
    EXPECT_EQ(Ask("DISP:AXIS1:RANG?"), "0,40");
    EXPECT_EQ(Ask("DISP:AXIS1:CHAN?"), "\"A\"");
    EXPECT_EQ(Ask("TRAC:DATA? LEFT"), left);
    EXPECT_EQ(Exit(), 0);
}

}  // namespace
