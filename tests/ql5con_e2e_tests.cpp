// A configuration written by ql5con starts ql785 on the link chosen in it.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/support/ql5con_run.h"
#include "tests/support/sim_process.h"

namespace {

using Ql5conThenQl785 = ProgramTest;

const std::string kQuit = "F7\nF1\n";
// Past the title and the explanation, and the data drive A at the end.
const std::string kPastTitles = "Enter\nEnter\n";
const std::string kDriveA = "Enter\n";
// Where a serial link would find nothing, so that only a link that needs no serial port starts.
const std::string kNoSerialPort = "--serial-port /dev/ql785-no-such-port";

void WriteWithQl5con(const ScratchDir& dir, const std::string& keys) {
    std::filesystem::remove(dir.Path() / "QL785.CFG");
    const ProgramRun written = RunQl5con(dir, kPastTitles + keys + kDriveA);
    ASSERT_EQ(written.status, 0) << written.output;
}

TEST_F(Ql5conThenQl785, DemonstrationModeOpensNoLink) {
    WriteWithQl5con(dir, "F1\nEnter\n");
    const ProgramRun run = RunProgram(dir, kQuit, kNoSerialPort);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "End of QL785 program\n");
}

// Both serial ports of the file reach the simulated counter through the device given.
TEST_F(Ql5conThenQl785, EitherSerialPortTalksToTheCounter) {
    for (const char* port : {"1", "2"}) {
        SCOPED_TRACE(port);
        const std::string log = (dir.Path() / "counter.log").string();
        SimProcess sim({"--seed", "2", "--log", log});
        ASSERT_FALSE(sim.Path().empty());
        WriteWithQl5con(dir, std::string("Enter\n\"") + port + "\"\nEnter\nEnter\n");
        const ProgramRun run = RunProgram(dir, kQuit, "--real-time --serial-port " + sim.Path());
        sim.Stop(SIGTERM);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "End of QL785 program\n");
        const std::string lines = FileText(dir, "counter.log");
        EXPECT_NE(lines.find(" < "), std::string::npos) << "the counter received nothing";
        EXPECT_NE(lines.find(" > "), std::string::npos) << "the counter answered nothing";
        std::filesystem::remove(log);
    }
}

// The GPIB links run on their simulated twins; none of them looks for the serial port.
TEST_F(Ql5conThenQl785, EachGpibLinkStarts) {
    struct Case {
        const char* what;
        std::string keys;
        std::string options;
    };
    const Case cases[] = {
        {"the board", "Down\nEnter\n\"1\"\nEnter\n\"8\"\nEnter\n",
         "--simulated-gpib --seed 3 " + kNoSerialPort},
        {"the card, old chip", "Up\nEnter\n\"0\"\nEnter\n\"0\"\nEnter\n\"8\"\nEnter\n",
         kNoSerialPort},
        {"the card, new chip", "Up\nEnter\n\"1\"\nEnter\n\"0\"\nEnter\n\"8\"\nEnter\n",
         kNoSerialPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWithQl5con(dir, c.keys);
        const ProgramRun run = RunProgram(dir, kQuit, c.options);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "End of QL785 program\n");
    }
}

}  // namespace
