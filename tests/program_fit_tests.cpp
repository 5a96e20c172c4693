// Statistics and fits as a user reaches them from the menus: the program headless after a scan in
// demonstration mode and against the simulated counter.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/sim_process.h"

namespace {

using ProgramFit = ProgramTest;

// The last text drawn that begins with `start`. The event log writes each byte outside ASCII as
// \xNN.
std::string LastTextStarting(const ProgramRun& run, const std::string& start) {
    std::string found;
    for (const LoggedText& t : run.Texts()) {
        if (t.text.rfind(start, 0) == 0) {
            found = t.text;
        }
    }
    return found;
}

// The number after `label` in a parameter line, 11 columns wide.
float ParameterAfter(const std::string& line, const std::string& label) {
    const size_t at = line.find(label);
    return at == std::string::npos ? -1.0f : std::stof(line.substr(at + label.size(), 11));
}

// Demonstration mode reads point i as i on both counters, against x = i.
TEST_F(ProgramFit, ALineThroughTheDemonstrationScanAndItsStatistics) {
    dir.WriteConfig(4);
    const std::string script =
        "F1\nEnter\nwait 20\n"                       // a scan of 100 points
        "F8\n"                                       // page 2
        "F3\nF1\nEnter\nHome\nEnter\nPgUp\nEnter\n"  // a line over the left trace
        "wait 5\nEnter\n"                            // after the iterations
        "F2\nF1\nHome\nEnter\nPgUp\nEnter\n"         // statistics of the left trace
        "screenshot stats.png\nEnter\n"
        "F7\nF1\n";
    const ProgramRun run = RunProgram(dir, script);
    EXPECT_EQ(run.status, 0) << run.output;

    EXPECT_TRUE(
        run.Drew(" y = a\\xfa(x-x\\xf8) + b :  a= 1.0000E+00 b= 1.0000E+00 x\\xf8= 1.0000E+00"));
    EXPECT_TRUE(run.Drew("Mean = "));
    EXPECT_TRUE(run.Drew("  5.0500E+01"));  // the mean of 1 .. 100
    EXPECT_TRUE(std::filesystem::exists(run.dir / "stats.png"));
}

// The number after `label` in an event-log line, up to the next blank, "+-" or ";".
double NumberAfter(const std::string& line, const std::string& label) {
    const size_t at = line.find(label);
    return at == std::string::npos ? -1.0 : std::stod(line.substr(at + label.size()));
}

// The same line with Poisson weights (W on the model list): the errors are those of the
// weights 1 / y alone, the reduced chi-square 0, and the event log keeps them; the prompt line
// texts are where they always are, the box of the errors beside them.
TEST_F(ProgramFit, AWeightedLineKeepsItsErrorsInTheEventLog) {
    dir.WriteConfig(4);
    const std::string script =
        "F1\nEnter\nwait 20\nF8\n"
        "F3\nF1\nw\nEnter\nHome\nEnter\nPgUp\nEnter\n"
        "wait 5\nEnter\nF7\nF1\n";
    const ProgramRun run = RunProgram(dir, script);
    EXPECT_EQ(run.status, 0) << run.output;
    std::string line;
    for (const std::string& entry : run.log) {
        line = entry.find(" fit Linear weights POIS: ") != std::string::npos ? entry : line;
    }
    ASSERT_FALSE(line.empty());
    EXPECT_NE(line.find(" a=1.0000E+00+-"), std::string::npos) << line;
    EXPECT_NE(line.find(" b=1.0000E+00+-"), std::string::npos) << line;
    EXPECT_NE(line.find(" x0=1.0000E+00;"), std::string::npos) << line;
    EXPECT_NE(line.find(" with 98 degrees of freedom"), std::string::npos) << line;
    EXPECT_LT(NumberAfter(line, "reduced chi-square "), 1e-6) << line;
    // The inverse of sum(w [1 d; d d^2]) over points 1 .. 100, w = 1 / i, d = i - 1.
    double s = 0, sd = 0, sdd = 0;
    for (int i = 1; i <= 100; ++i) {
        s += 1.0 / i;
        sd += (i - 1.0) / i;
        sdd += (i - 1.0) * (i - 1.0) / i;
    }
    const double det = s * sdd - sd * sd;
    EXPECT_NEAR(NumberAfter(line, " a=1.0000E+00+-"), std::sqrt(s / det),
                5e-3 * std::sqrt(s / det));
    EXPECT_NEAR(NumberAfter(line, " b=1.0000E+00+-"), std::sqrt(sdd / det),
                5e-3 * std::sqrt(sdd / det));
    bool formulaOnPromptLine = false;
    for (const LoggedText& t : run.Texts()) {
        formulaOnPromptLine = formulaOnPromptLine ||
                              (t.x == 5 && t.y == 13 && t.text.rfind(" y = a\\xfa(x-x", 0) == 0);
    }
    EXPECT_TRUE(formulaOnPromptLine);
    EXPECT_TRUE(run.Drew(" Press Any Key to Continue "));
    EXPECT_TRUE(run.Drew("Weights POIS, 98 deg. of freedom"));
}

#ifdef QL530_SIM_BINARY
// Gate A's delay scanned in steps of 100 ns across the fluorescence's 3 us lifetime: a decay of
// 30 points.
TEST_F(ProgramFit, AnExponentialThroughADecayFromTheSimulatedCounter) {
    SimProcess sim({"--seed", "5", "--setup", "NP100;CP2,2E5;DT0;GM0,2;GW0,3E-6"});
    ASSERT_FALSE(sim.Path().empty());
    dir.WriteConfig(1);
    const std::string script =
        "F1\nEnter\nwait 80\n"  // two seconds of scanning
        "F8\n"
        "F3\nF1\nDown\nDown\nEnter\nHome\nEnter\nPgUp\nEnter\n"  // an exponential
        "wait 5\nscreenshot fit.png\nEnter\n"
        "F2\nF1\nHome\nEnter\nPgUp\nEnter\nEnter\n"
        "F7\nF1\n";
    const ProgramRun run = RunProgram(dir, script, "--real-time --serial-port " + sim.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string line = LastTextStarting(run, "y=c+a\\xfaexp[-(x-x\\xf8)/b] ");
    ASSERT_FALSE(line.empty());
    const float b = ParameterAfter(line, " b=");
    EXPECT_GT(b, 24.0f) << line;
    EXPECT_LT(b, 36.0f) << line;
    EXPECT_TRUE(run.Drew("Net Area = "));
    EXPECT_TRUE(std::filesystem::exists(run.dir / "fit.png"));
}
#endif

}  // namespace
