// Finding the counter: ql785 --probe and ql5con --probe against the simulator on a pseudo-terminal
// and over TCP, a line where nothing answers, a controller without a counter, a device the user
// may not open and a device another program holds.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/config_file.h"
#include "config/ql5con/probe_offer.h"
#include "config/ql5con/ql5con_options.h"
#include "frame/entry/options.h"
#include "link/probe/device_holders.h"
#include "link/probe/probe.h"
#include "link/transport/network_line.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sim_process.h"

extern char** environ;

namespace {

struct CommandRun {
    int status = -1;
    std::string output;
};

// Runs a shell command line and takes its standard output.
CommandRun RunCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return run;
    }
    char bytes[512];
    for (size_t got; (got = fread(bytes, 1, sizeof bytes, pipe)) > 0;) {
        run.output.append(bytes, got);
    }
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// A pseudo-terminal the test holds both ends of: nothing answers on it unless the test does.
class SilentLine {
  public:
    SilentLine() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) == 0) {
            path_ = ttyname(slave_);
            // A program the test starts holds only what it is given, not the server's side.
            fcntl(master_, F_SETFD, FD_CLOEXEC);
            fcntl(slave_, F_SETFD, FD_CLOEXEC);
        }
    }
    ~SilentLine() {
        close(master_);
        close(slave_);
    }
    SilentLine(const SilentLine&) = delete;
    SilentLine& operator=(const SilentLine&) = delete;
    const std::string& Path() const { return path_; }
    int Master() const { return master_; }
    // Everything written to the line so far.
    std::string Heard() const {
        std::string heard;
        for (;;) {
            pollfd ready{master_, POLLIN, 0};
            char bytes[256];
            ssize_t got = 0;
            if (poll(&ready, 1, 0) != 1 || (got = read(master_, bytes, sizeof bytes)) <= 0) {
                return heard;
            }
            heard.append(bytes, static_cast<size_t>(got));
        }
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// The lines of a simulator's log without their time stamps.
std::vector<std::string> LogLines(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line.substr(line.find(' ', line.find_first_not_of(' ')) + 1));
    }
    return lines;
}

const std::string kNothingAnswers =
    ": nothing answers, neither the QL530 at 19200 baud 8N2 nor a \"++\" GPIB controller; check "
    "the cable, that the counter is switched on, and that it is set to 19200 baud 8N2.";

#if defined(QL530_SIM_BINARY) && defined(QL785_BINARY)

std::string Probe(const std::string& devices) {
    return std::string("'" QL785_BINARY "' --probe ") + devices;
}

// The simulated counter on its own line, on a pseudo-terminal and over TCP: found, with the
// command line that reaches it, and nothing but the query sent to it.
TEST(Ql785Probe, FindsTheCounterOnItsSerialLineAndSendsItOnlyTheQuery) {
    for (const bool network : {false, true}) {
        const ScratchDir dir("probe-serial");
        const std::filesystem::path log = dir.Path() / "sim.log";
        std::vector<std::string> options{"--seed", "1", "--log", log.string()};
        if (network) {
            options.insert(options.end(), {"--tcp", "0"});
        }
        SimProcess sim(options);
        ASSERT_FALSE(sim.Path().empty());
        const CommandRun run = RunCommand(Probe(sim.Path()));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, sim.Path() +
                                  (network ? ": the QL530 answers."
                                           : ": the QL530 answers at 19200 baud 8N2.") +
                                  " Use: ql785 --serial-port " + sim.Path() + "\n");
        EXPECT_EQ(sim.Stop(SIGTERM), 0);
        EXPECT_EQ(LogLines(log), (std::vector<std::string>{"< CM", "> 0"}));
    }
}

// The "++" twin with the counter at address 12: found there. The counter receives the query
// alone, once for each address up to its own; the rest are the controller's own commands.
TEST(Ql785Probe, FindsTheCounterBehindAGpibControllerAtItsAddress) {
    for (const bool network : {false, true}) {
        const ScratchDir dir("probe-controller");
        const std::filesystem::path log = dir.Path() / "sim.log";
        std::vector<std::string> options{"--gpib-controller", "--gpib-address", "12", "--log",
                                         log.string()};
        if (network) {
            options.insert(options.end(), {"--tcp", "0"});
        }
        SimProcess sim(options);
        ASSERT_FALSE(sim.Path().empty());
        const CommandRun run = RunCommand(Probe(sim.Path()));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, sim.Path() +
                                  ": a \"++\" GPIB controller (ql530-sim GPIB controller 1.0) "
                                  "with the QL530 at GPIB address 12. Use: ql785 "
                                  "--gpib-controller " +
                                  sim.Path() + " --gpib-address 12\n");
        EXPECT_EQ(sim.Stop(SIGTERM), 0);
        int queries = 0;
        for (const std::string& line : LogLines(log)) {
            if (line.starts_with("< ") && !line.starts_with("< \"++")) {
                EXPECT_TRUE(line == "< \"CM\\x1b\\x0d\"" || line == "< \"CM\"") << line;
                queries += line == "< \"CM\\x1b\\x0d\"";
            }
        }
        // Addresses 0 to 12, and 0 once more: the controller was set to it before, and a
        // counter there could have held the start of the direct query.
        EXPECT_EQ(queries, 14);
    }
}

// A line on which nothing answers: the query, then the controller's version question, and one
// line saying what to check; no counter found.
TEST(Ql785Probe, ALineWhereNothingAnswersSaysWhatToCheck) {
    SilentLine line;
    ASSERT_FALSE(line.Path().empty());
    const CommandRun run = RunCommand(Probe(line.Path() + " " + line.Path()));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, line.Path() + kNothingAnswers + "\n") << "named twice, probed once";
    EXPECT_EQ(line.Heard(), "CM\r++ver\n");
}

TEST(Ql785Probe, ARefusedNetworkAddressAndAMissingDeviceAreNamed) {
    const CommandRun run = RunCommand(Probe("/dev/ql785-no-such-port tcp:127.0.0.1:1"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output,
              "/dev/ql785-no-such-port: there is no such device; plug the adapter in or name "
              "another device.\n"
              "tcp:127.0.0.1:1: the connection is refused; check the address and port, and that "
              "the server is switched on.\n");
}

// A network address without its port is probed, and named, at the controllers' port 1234.
TEST(Ql785Probe, ANetworkAddressWithoutAPortIsTheControllersPort) {
    const OpenedLine taken = OpenNetworkLine({"127.0.0.1", "1234"});
    if (taken.fd >= 0) {
        close(taken.fd);
        GTEST_SKIP() << "something listens on 127.0.0.1:1234 here";
    }
    const CommandRun run = RunCommand(Probe("tcp:127.0.0.1"));
    EXPECT_EQ(run.output,
              "tcp:127.0.0.1:1234: the connection is refused; check the address and port, and "
              "that the server is switched on.\n");
}

// Another program has the line open: it is named with its process number, and nothing is sent.
TEST(Ql785Probe, ADeviceHeldByAnotherProgramIsNamedAndLeftAlone) {
    SilentLine line;
    ASSERT_FALSE(line.Path().empty());
    pid_t holder = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, line.Path().c_str(), O_RDONLY, 0);
    char sleep[] = "sleep";
    char seconds[] = "30";
    char* argv[] = {sleep, seconds, nullptr};
    ASSERT_EQ(posix_spawnp(&holder, "sleep", &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The holder has the line open once its standard input leads there.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (DeviceHolders(line.Path()).empty() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::yield();
    }
    ASSERT_EQ(DeviceHolders(line.Path()).size(), 1u) << "the holder has the line open";
    const CommandRun run = RunCommand(Probe(line.Path()));
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, line.Path() + ": in use by process " + std::to_string(holder) +
                              " (sleep); end that program, then probe again (nothing was "
                              "sent).\n");
    EXPECT_EQ(line.Heard(), "");
}

// As another user (nobody), who is not in the group of the test's pseudo-terminal: the group and
// the line that joins it.
TEST(Ql785Probe, ADeviceTheUserMayNotOpenNamesItsGroupAndTheUsermodLine) {
    if (geteuid() != 0 || RunCommand("command -v runuser").status != 0) {
        GTEST_SKIP() << "needs root and runuser to run the probe as another user";
    }
    if (RunCommand("runuser -u nobody -- test -x '" QL785_BINARY "'").status != 0) {
        GTEST_SKIP() << "nobody may not run " QL785_BINARY;
    }
    SilentLine line;
    ASSERT_FALSE(line.Path().empty());
    const std::string& path = line.Path();
    const std::string group = RunCommand("stat -c %G " + path).output;
    ASSERT_FALSE(group.empty());
    const std::string owner = group.substr(0, group.size() - 1);
    struct Case {
        mode_t mode;
        std::string line;
    };
    const std::vector<Case> cases{
        {0660, path + ": you (nobody) may not open it; it belongs to the group " + owner +
                   ". Join the group with: sudo usermod -aG " + owner +
                   " nobody (then log in again)\n"},
        {0600, path + ": you (nobody) may not open it, nor may its group " + owner +
                   "; give the group read and write (sudo chmod g+rw " + path +
                   ", or a udev rule that sets MODE=\"0660\") and join it: sudo usermod -aG " +
                   owner + " nobody\n"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const CommandRun run = RunCommand("runuser -u nobody -- " + Probe(path));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, c.line);
    }
    EXPECT_EQ(line.Heard(), "");
}

#endif

// A controller played on a pseudo-terminal: it answers "++ver" and "++addr", and no device on
// its bus ever talks.
class EmptyBusController {
  public:
    EmptyBusController() : player_([this] { Play(); }) {}
    ~EmptyBusController() {
        stop_ = true;
        player_.join();
    }
    const std::string& Path() const { return line_.Path(); }

  private:
    void Play() {
        std::string heard;
        while (!stop_) {
            pollfd ready{line_.Master(), POLLIN, 0};
            char bytes[256];
            ssize_t got = 0;
            if (poll(&ready, 1, 10) != 1 ||
                (got = read(line_.Master(), bytes, sizeof bytes)) <= 0) {
                continue;
            }
            heard.append(bytes, static_cast<size_t>(got));
            // A line ends at a carriage return or a line feed.
            for (size_t end; (end = heard.find_first_of("\r\n")) != std::string::npos;
                 heard.erase(0, end + 1)) {
                const std::string command = heard.substr(0, end);
                const char* answer = command == "++ver"    ? "bench controller 2.1\r\n"
                                     : command == "++addr" ? "5\r\n"
                                                           : "";
                EXPECT_EQ(write(line_.Master(), answer, strlen(answer)),
                          static_cast<ssize_t>(strlen(answer)));
            }
        }
    }

    SilentLine line_;
    std::atomic<bool> stop_{false};
    std::thread player_;
};

TEST(ProbeDevice, AControllerWithoutACounterSaysToConnectOne) {
    EmptyBusController controller;
    ASSERT_FALSE(controller.Path().empty());
    const ProbeResult result =
        ProbeDevice(controller.Path(),
                    ProbeBounds{std::chrono::milliseconds(300), std::chrono::milliseconds(2)});
    EXPECT_EQ(result.found, ProbeFound::Nothing);
    EXPECT_EQ(result.line, controller.Path() +
                               ": a \"++\" GPIB controller (bench controller 2.1), but no counter "
                               "answers at GPIB addresses 0 to 30; connect the counter's GPIB "
                               "port to it and switch the counter on.");
}

// The devices are the words after --probe up to the next option, in both programs.
TEST(ProbeOption, TakesTheDevicesUpToTheNextOption) {
    const std::vector<std::string> args{"--probe", "/dev/ttyUSB0", "tcp:lab:4001", "--display",
                                        "640x480"};
    const auto ql785 = ParseOptions(args);
    ASSERT_TRUE(std::holds_alternative<ProgramOptions>(ql785));
    EXPECT_EQ(std::get<ProgramOptions>(ql785).probe,
              (std::vector<std::string>{"/dev/ttyUSB0", "tcp:lab:4001"}));
    EXPECT_EQ(std::get<ProgramOptions>(ql785).display, DisplayKind::Colour640x480);
    const auto ql5con = ql5con::ParseOptions(args);
    ASSERT_TRUE(std::holds_alternative<ql5con::Options>(ql5con));
    EXPECT_EQ(std::get<ql5con::Options>(ql5con).probe,
              (std::vector<std::string>{"/dev/ttyUSB0", "tcp:lab:4001"}));

    const auto alone = ParseOptions({"--probe"});
    ASSERT_TRUE(std::holds_alternative<ProgramOptions>(alone));
    EXPECT_EQ(std::get<ProgramOptions>(alone).probe, std::vector<std::string>{});
    EXPECT_FALSE(std::get<ProgramOptions>(ParseOptions({})).probe.has_value());
}

TEST(ProbeAndReport, SaysWhenThereIsNoSerialDeviceAtAll) {
    const ScratchDir dir("probe-no-ports");
    const SerialPortRoots empty{dir.Path() / "tty", dir.Path() / "by-id", dir.Path() / "dev"};
    EXPECT_TRUE(DevicesToProbe({}, empty).empty());
    EXPECT_EQ(NoSerialDeviceLine(),
              "No serial device was found: plug the counter's cable or its USB adapter in, or "
              "name the device: ql785 --probe DEVICE");
}

// What ql5con --probe writes for each kind of find: the dialogue's own lines for that link.
TEST(Ql5conProbe, TheConfigurationForWhatWasFoundIsTheDialoguesForThatLink) {
    struct Case {
        ProbeResult found;
        std::string lines;
    };
    const std::vector<Case> cases{
        {{ProbeFound::SerialCounter, "/dev/ttyUSB0", 0, ""},
         "    1    0    0    0C\r\n49152  696    0    0\r\n"},
        {{ProbeFound::ControllerCounter, "tcp:lab:1234", 12, ""},
         "    2    0   76   44C\r\n49152  696  696    0\r\n"},
    };
    for (const Case& c : cases) {
        const std::string text = ConfigurationText(ql5con::ConfigurationFor(c.found),
                                                   DefaultColours(ColourScheme::Colour));
        EXPECT_EQ(text.substr(0, c.lines.size()), c.lines) << c.found.device;
    }
}

#ifdef QL530_SIM_BINARY

// The offer: "y" writes the file, anything else leaves the one there as it was.
TEST(Ql5conProbe, WritesTheConfigurationOnlyWhenTheUserAgrees) {
    struct Case {
        std::string answer;
        bool written;
    };
    SimProcess sim({"--seed", "1"});
    ASSERT_FALSE(sim.Path().empty());
    for (const Case& c : {Case{"y\n", true}, Case{"YES\n", true}, Case{"n\n", false},
                          Case{"\n", false}, Case{"", false}}) {
        const ScratchDir dir("probe-offer");
        const std::string path = (dir.Path() / "QL785.CFG").string();
        dir.Write("QL785.CFG", "old\r\n");
        std::istringstream in(c.answer);
        std::ostringstream out;
        EXPECT_EQ(ql5con::ProbeAndOffer({sim.Path()}, path, in, out), 0) << c.answer;
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_NE(out.str().find("Replace " + path + " for " + sim.Path() + "? [y/N] "),
                  std::string::npos)
            << out.str();
        if (c.written) {
            EXPECT_EQ(text.str().substr(0, 23), "    1    0    0    0C\r\n");
            EXPECT_NE(out.str().find("Wrote " + path + ". Start QL785 with: ql785 --serial-port " +
                                     sim.Path() + "\n"),
                      std::string::npos)
                << out.str();
        } else {
            EXPECT_EQ(text.str(), "old\r\n") << c.answer;
            EXPECT_NE(out.str().find(path + " was not written."), std::string::npos) << out.str();
        }
    }
}

#endif

// Nothing found, nothing offered: the file is not asked about, and the status says none.
TEST(Ql5conProbe, OffersNothingWhenNoCounterWasFound) {
    EmptyBusController controller;
    const ScratchDir dir("probe-none");
    const std::string path = (dir.Path() / "QL785.CFG").string();
    std::istringstream in("y\n");
    std::ostringstream out;
    EXPECT_EQ(ql5con::ProbeAndOffer(
                  {controller.Path()}, path, in, out,
                  ProbeBounds{std::chrono::milliseconds(300), std::chrono::milliseconds(2)}),
              1);
    EXPECT_EQ(out.str().find("? [y/N]"), std::string::npos) << out.str();
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
