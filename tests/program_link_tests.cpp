// The program on each kind of link, and the end of the program when the counter goes away.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/sim_process.h"

namespace {

using ProgramLink = ProgramTest;

constexpr char kLostLines[] =
    "Communication with the QL530 has been lost!\n\n Please check the connection and try again\n";

TEST_F(ProgramLink, StartsAndQuitsOnTheSimulatedGpibLinks) {
    struct Case {
        int kind;
        const char* options;
    };
    for (const Case c : {Case{2, "--simulated-gpib --seed 4"}, Case{3, ""}, Case{5, "--seed 5"}}) {
        SCOPED_TRACE(c.kind);
        dir.WriteGpibConfig(c.kind, 8);
        const ProgramRun run = RunProgram(dir, "F7\nF1\n", c.options);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "End of QL785 program\n");
    }
}

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The in-process counters keep the program's virtual clock: the 100 points of 0.102 s finish
// within the script's 16 seconds however little real time the run takes, and a second run
// collects the same points at the same ticks.
TEST_F(ProgramLink, AScanOnTheVirtualClockRepeatsExactlyWithTheInProcessCounter) {
    struct Case {
        int kind;
        const char* options;
    };
    const std::string script = "F1\nEnter\nwait 100\nscreenshot mid.png\nwait 200\n";
    // Each scan is left unsaved; its recovery copy would be offered to the next run.
    auto run = [&](const char* options) {
        std::filesystem::remove(dir.Path() / "QL785.REC");
        return RunProgram(dir, script, options);
    };
    for (const Case c : {Case{3, "--seed 9"}, Case{2, "--simulated-gpib --seed 9"}}) {
        SCOPED_TRACE(c.kind);
        dir.WriteGpibConfig(c.kind, 8);
        const ProgramRun first = run(c.options);
        const std::string firstPicture = Slurp(dir.Path() / "mid.png");
        const ProgramRun second = run(c.options);
        EXPECT_EQ(first.status, 7) << first.output;
        int beeps = 0;
        for (const std::string& line : first.log) {
            beeps += line.ends_with(" beep");
        }
        EXPECT_EQ(beeps, 2) << "the scan starts and runs to its end";
        EXPECT_EQ(first.log, second.log);
        ASSERT_FALSE(firstPicture.empty());
        EXPECT_EQ(firstPicture, Slurp(dir.Path() / "mid.png")) << "the same points half-way";
    }
}

TEST_F(ProgramLink, AnUnknownCounterNameOnTheBoardEnds) {
    // Without a GPIB library the board cannot be reached at all; either way one clear line.
    dir.WriteGpibConfig(2, 8);
    const ProgramRun run = RunProgram(dir, "F7\nF1\n");
    EXPECT_TRUE(run.status == 5 || run.status == 6) << run.status;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

TEST_F(ProgramLink, AMissingSerialDeviceIsNamed) {
    dir.WriteConfig(1);
    const ProgramRun run = RunProgram(dir, "F7\nF1\n", "--serial-port /dev/ql785-no-such-port");
    EXPECT_EQ(run.status, 6);
    EXPECT_NE(run.output.find("/dev/ql785-no-such-port"), std::string::npos) << run.output;
}

// The counter stops answering while the program polls it: five beeps, then the text screen and
// the three lines, within the reply time-out.
void ExpectLinkLost(const ProgramRun& run) {
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.output, kLostLines);
    int beepsBeforeText = 0;
    for (const std::string& line : run.log) {
        if (line.find(" screen text") != std::string::npos) {
            break;
        }
        beepsBeforeText += line.find(" beep") != std::string::npos;
    }
    EXPECT_GE(beepsBeforeText, 5);
}

// A counter that does not answer from the start was never reached: one line naming the device
// and what to check, and the status of a link that cannot be opened, without the alarm.
TEST_F(ProgramLink, ACounterThatNeverAnsweredIsNamedWithWhatToCheck) {
    SimProcess sim({"--seed", "6"});
    ASSERT_FALSE(sim.Path().empty());
    sim.Signal(SIGSTOP);  // the line is there but nothing answers on it
    dir.WriteConfig(1);
    const ProgramRun run = RunProgram(dir, "F7\nF1\n", "--real-time --serial-port " + sim.Path());
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(run.output, "The QL530 does not answer on " + sim.Path() +
                              ": check the cable, that the counter is switched on, and that it "
                              "is set to 19200 baud, 8 data bits, no parity, 2 stop bits (8N2).\n");
    EXPECT_EQ(run.Beeps(), 0);
    EXPECT_FALSE(run.Drew("Q L 7 8 5")) << "start-up ends before the title screen";
}

TEST_F(ProgramLink, AHungUpLineIsALostLink) {
    // Start-up takes about 45 command lines; the line goes dead during the scan that follows.
    SimProcess sim({"--seed", "7", "--setup", "NP2000;CP2,1E5;DT0", "--hang-up-after", "70"});
    ASSERT_FALSE(sim.Path().empty());
    dir.WriteConfig(1);
    const ProgramRun run =
        RunProgram(dir, "F1\nEnter\nwait 1000\n", "--real-time --serial-port " + sim.Path());
    ExpectLinkLost(run);
    EXPECT_TRUE(run.Drew("Number of Scans: "));
}

}  // namespace
