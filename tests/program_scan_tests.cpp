// Scans as a user runs them: the program headless, in demonstration mode and against the
// simulated counter on a pseudo-terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <utility>

#include "tests/support/program_run.h"
#include "tests/support/sim_process.h"

namespace {

// The six characters after "F1:" of each page-1 menu bar drawn, in order.
std::vector<std::string> ScanLabels(const ProgramRun& run) {
    std::vector<std::string> labels;
    for (const auto& t : run.Texts()) {
        if (t.x == 2 && t.y == 13 && t.text.rfind("F1:", 0) == 0 && t.text.size() > 9 &&
            t.text.find("F2:Setup") != std::string::npos) {
            labels.push_back(t.text.substr(3, 6));
        }
    }
    return labels;
}

using ProgramScan = ProgramTest;

TEST_F(ProgramScan, DemonstrationScanRunsToTheEndAndMustBeResetBeforeTheNext) {
    dir.WriteConfig(4);
    const ProgramRun run = RunProgram(dir, "F1\nEnter\nwait 20\nF1\nEnter\nF6\nF6\nF1\nEsc\n");
    EXPECT_EQ(run.status, 7);
    EXPECT_TRUE(run.Drew("Number of Scans: "));
    EXPECT_TRUE(run.Drew(" Must Reset Before Starting Scan "));
    EXPECT_TRUE(run.Drew("F6 to Reset; anything else to return"));
    // Start-up bar, the running scan, its end, after the message box, after the reset, after Esc.
    EXPECT_EQ(ScanLabels(run), (std::vector<std::string>{" Scan ", " Pause", " Scan ", " Scan ",
                                                         " Scan ", " Scan "}));
    EXPECT_EQ(run.Beeps(), 2) << "one at the start, one at the end";
}

TEST_F(ProgramScan, PauseAndResumeFollowF1) {
    dir.WriteConfig(4);
    const ProgramRun run = RunProgram(dir, "F1\nEnter\nF1\nwait 5\nF1\nwait 20\n");
    EXPECT_EQ(ScanLabels(run),
              (std::vector<std::string>{" Scan ", " Pause", "Resume", " Pause", " Scan "}));
}

// The titles in the event log, and the ticks they were handed over at.
std::vector<std::pair<long, std::string>> Titles(const ProgramRun& run) {
    std::vector<std::pair<long, std::string>> titles;
    for (const std::string& line : run.log) {
        const auto mark = line.find(" title \"");
        if (mark != std::string::npos && line.back() == '"') {
            titles.emplace_back(std::stol(line.substr(0, mark)),
                                line.substr(mark + 8, line.size() - mark - 9));
        }
    }
    return titles;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Thirty scans of the demonstration's 100 points, paused and resumed: the title follows the scan,
// with the time left once a second of it has been measured, and goes back to the program's name.
TEST_F(ProgramScan, TheWindowTitleFollowsARunningPausedAndFinishedScan) {
    dir.WriteConfig(4);
    const ProgramRun run =
        RunProgram(dir, "F1\n\"30\"\nEnter\nwait 30\nF1\nwait 20\nF1\nwait 400\n");
    const auto titles = Titles(run);
    ASSERT_GE(titles.size(), 4u);
    for (size_t i = 1; i < titles.size(); ++i) {
        EXPECT_GE(titles[i].first - titles[i - 1].first, 5) << titles[i].second;
        EXPECT_NE(titles[i].second, titles[i - 1].second) << "handed over unchanged";
    }
    EXPECT_TRUE(Contains(titles.front().second, "QL785 - scan ") &&
                Contains(titles.front().second, " of 30, point ") &&
                Contains(titles.front().second, " of 100"))
        << titles.front().second;
    EXPECT_FALSE(Contains(titles.front().second, "left")) << "nothing measured yet";
    auto paused = std::find_if(titles.begin(), titles.end(),
                               [](const auto& t) { return Contains(t.second, ", paused"); });
    ASSERT_NE(paused, titles.end());
    EXPECT_TRUE(std::any_of(titles.begin(), paused, [](const auto& t) {
        return Contains(t.second, ", about ") && Contains(t.second, " s left");
    })) << "an estimate before the pause";
    EXPECT_TRUE(Contains(std::next(paused)->second, " left")) << "the pace is kept over the pause";
    EXPECT_EQ(titles.back().second, "QL785");
}

TEST_F(ProgramScan, EscAtTheNumberOfScansLeavesTheProgramIdle) {
    dir.WriteConfig(4);
    const ProgramRun run = RunProgram(dir, "F1\nEsc\nwait 20\n");
    EXPECT_EQ(ScanLabels(run), (std::vector<std::string>{" Scan ", " Scan "}));
    EXPECT_EQ(run.Beeps(), 0);
}

std::vector<std::string> Lines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(ProgramScan, AScanOverThePseudoTerminalAgainstTheSimulatedCounter) {
    const std::string simLog = (dir.Path() / "sim.log").string();
    // Five points of one millisecond each.
    SimProcess sim({"--seed", "3", "--log", simLog, "--setup", "NP5;CP2,1E4;DT0"});
    ASSERT_FALSE(sim.Path().empty());
    dir.WriteConfig(1);
    const ProgramRun run = RunProgram(dir, "F1\nEnter\nwait 30\nscreenshot scan.png\nF7\nF1\n",
                                      "--real-time --serial-port " + sim.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ScanLabels(run), (std::vector<std::string>{" Scan ", " Pause", " Scan "}));
    EXPECT_TRUE(std::filesystem::exists(run.dir / "scan.png"));

    // What reached the counter, blanks dropped by the serial line: the start-up exchange in its
    // order, then the scan.
    std::vector<std::string> received;
    for (const std::string& line : Lines(simLog)) {
        const auto mark = line.find(" < ");
        if (mark != std::string::npos) {
            received.push_back(line.substr(mark + 3));
        }
    }
    ASSERT_GE(received.size(), 8u);
    EXPECT_EQ((std::vector<std::string>(received.begin(), received.begin() + 5)),
              (std::vector<std::string>{"", "", "sw0;se13", "cr;ss", "CM"}));
    const auto start = std::find(received.begin(), received.end(), "NE0;CS");
    ASSERT_NE(start, received.end());
    EXPECT_EQ(*(start + 1), "QA1");
    EXPECT_NE(std::find(start, received.end(), "QB5"), received.end());
}

}  // namespace
