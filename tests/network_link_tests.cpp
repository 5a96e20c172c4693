// The counter over the network: "tcp:" devices for the serial link and the GPIB controller,
// against ql530-sim --tcp, beside the same runs on its pseudo-terminal.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/transport/network_line.h"
#include "link/transport/serial_transport.h"
#include "tests/support/program_run.h"
#include "tests/support/sim_process.h"

namespace {

TEST(ParseNetworkDevice, TakesHostAndPortOrTheDefaultPort) {
    struct Case {
        const char* device;
        std::optional<int> defaultPort;
        std::optional<std::string> host;  // nothing: refused
        std::string port;
    };
    const std::vector<Case> cases{
        {"tcp:10.0.0.7:4001", std::nullopt, "10.0.0.7", "4001"},
        {"tcp:lab-server:23", 1234, "lab-server", "23"},
        {"tcp:gpib-bridge", 1234, "gpib-bridge", "1234"},
        {"tcp:[fe80::1]:5000", std::nullopt, "fe80::1", "5000"},
        {"tcp:[::1]", 1234, "::1", "1234"},
        {"tcp:gpib-bridge", std::nullopt, std::nullopt, ""},
        {"tcp:host:0", std::nullopt, std::nullopt, ""},
        {"tcp:host:65536", std::nullopt, std::nullopt, ""},
        {"tcp:host:12ab", std::nullopt, std::nullopt, ""},
        {"tcp::4001", std::nullopt, std::nullopt, ""},
        {"/dev/ttyUSB0", 1234, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const std::optional<NetworkAddress> address = ParseNetworkDevice(c.device, c.defaultPort);
        ASSERT_EQ(address.has_value(), c.host.has_value()) << c.device;
        if (address) {
            EXPECT_EQ(address->host, *c.host) << c.device;
            EXPECT_EQ(address->port, c.port) << c.device;
        }
    }
}

// A server on the loopback address that the test plays: it takes connections and resets them.
class ResettingServer {
  public:
    ResettingServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ADD_FAILURE() << "no listening socket";
        }
        device_ = "tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    ~ResettingServer() { close(listener_); }
    ResettingServer(const ResettingServer&) = delete;
    ResettingServer& operator=(const ResettingServer&) = delete;
    const std::string& Device() const { return device_; }
    int Accept() const { return accept(listener_, nullptr, nullptr); }
    // A close that sends a reset instead of the end of the stream.
    static void Reset(int connection) {
        const linger now{1, 0};
        setsockopt(connection, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        close(connection);
    }

  private:
    int listener_ = -1;
    std::string device_;
};

// The server answers one query, then resets the connection: the next exchange is lost, and the
// transport says why.
TEST(NetworkLine, AConnectionResetAfterAReplyIsALostLinkNamedAsSuch) {
    ResettingServer server;
    std::unique_ptr<SerialTransport> line = SerialOpen(server.Device()).opened;
    ASSERT_TRUE(line);
    const int connection = server.Accept();
    ASSERT_GE(connection, 0);
    ReplyBuffer reply;
    ASSERT_EQ(line->Send("CM\r"), LinkResult::Ok);
    char query[3];
    ASSERT_EQ(read(connection, query, sizeof query), 3);
    ASSERT_EQ(write(connection, "0\r", 2), 2);
    ASSERT_EQ(line->Receive(reply), LinkResult::Ok);
    EXPECT_EQ(line->WhyLost(), "");
    ResettingServer::Reset(connection);
    const LinkResult sent = line->Send("CM\r");
    EXPECT_TRUE(sent == LinkResult::Lost || line->Receive(reply) == LinkResult::Lost);
    EXPECT_EQ(line->WhyLost(), "the connection was reset");
}

#ifdef QL530_SIM_BINARY

// A port on the loopback address where nothing listens: taken, then given back.
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), size), 0);
    EXPECT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
    close(fd);
    return ntohs(address.sin_port);
}

// The lines of a simulator's log without their time stamps, and without the point queries
// answered -1 (the point was not counted yet): how often the program asks again depends only on
// how the run's real time falls.
std::vector<std::string> LogLines(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        line = line.substr(line.find(' ', line.find_first_not_of(' ')) + 1);
        if (line == "> -1") {
            // Back to the query's first line: the serial link sends one, the controller three.
            while (!lines.empty() && lines.back().starts_with("< ") &&
                   lines.back().find("QA") == std::string::npos &&
                   lines.back().find("QB") == std::string::npos) {
                lines.pop_back();
            }
            if (!lines.empty()) {
                lines.pop_back();
            }
            continue;
        }
        lines.push_back(line);
    }
    return lines;
}

// The two network forms and the options that choose them.
struct LinkForm {
    const char* name;
    std::vector<std::string> simOptions;
    const char* programOption;
    bool gpib;
    const char* linesIntoTheScan;  // start-up takes about 45 command lines, 200 lines through the
                                   // controller
};

const std::vector<LinkForm>& Forms() {
    static const std::vector<LinkForm> forms{
        {"serial device server", {}, "--serial-port", false, "70"},
        {"GPIB controller", {"--gpib-controller"}, "--gpib-controller", true, "260"},
    };
    return forms;
}

// The configuration of the form's link: the serial link, or a GPIB link to the counter at 8.
void WriteConfigOf(const ScratchDir& dir, const LinkForm& form) {
    if (form.gpib) {
        dir.WriteGpibConfig(2, 8);
    } else {
        dir.WriteConfig(1);
    }
    std::filesystem::remove(dir.Path() / "QL785.REC");
}

using NetworkProgram = ProgramTest;

// Start-up and a five-point scan, once over the pseudo-terminal and once over TCP: the simulator
// receives and sends the same bytes in the same order on both.
TEST_F(NetworkProgram, AScanOverTcpPutsTheBytesOfTheLocalLinkOnTheWire) {
    for (const LinkForm& form : Forms()) {
        SCOPED_TRACE(form.name);
        std::vector<std::vector<std::string>> logs;
        for (const bool network : {false, true}) {
            const std::filesystem::path log = dir.Path() / (network ? "tcp.log" : "pty.log");
            std::vector<std::string> options{"--seed",          "3",     "--setup",
                                             "NP5;CP2,1E4;DT0", "--log", log.string()};
            options.insert(options.end(), form.simOptions.begin(), form.simOptions.end());
            if (network) {
                options.insert(options.end(), {"--tcp", "0"});
            }
            SimProcess sim(options);
            ASSERT_FALSE(sim.Path().empty());
            EXPECT_EQ(sim.Path().rfind(network ? "tcp:127.0.0.1:" : "/dev/pts/", 0), 0u)
                << sim.Path();
            WriteConfigOf(dir, form);
            const ProgramRun run =
                RunProgram(dir, "F1\nEnter\nwait 40\nF7\nF1\n",
                           std::string("--real-time ") + form.programOption + " " + sim.Path());
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_EQ(run.Beeps(), 2) << "the scan starts and runs to its end";
            sim.Stop(SIGTERM);
            logs.push_back(LogLines(log));
        }
        EXPECT_GT(logs[0].size(), 40u);
        const auto [pty, tcp] =
            std::mismatch(logs[0].begin(), logs[0].end(), logs[1].begin(), logs[1].end());
        EXPECT_TRUE(pty == logs[0].end() && tcp == logs[1].end())
            << "line " << (pty - logs[0].begin()) << ": " << (pty == logs[0].end() ? "(end)" : *pty)
            << " on the pty, " << (tcp == logs[1].end() ? "(end)" : *tcp) << " over TCP";
    }
}

// The server goes away during the scan (the simulator leaves the connection, as a device server
// that is switched off): after the counter answered, that is a lost link.
TEST_F(NetworkProgram, AServerThatGoesAwayMidScanIsALostLink) {
    for (const LinkForm& form : Forms()) {
        SCOPED_TRACE(form.name);
        std::vector<std::string> options{"--seed",          "7",
                                         "--setup",         "NP2000;CP2,1E5;DT0",
                                         "--hang-up-after", form.linesIntoTheScan,
                                         "--tcp",           "0"};
        options.insert(options.end(), form.simOptions.begin(), form.simOptions.end());
        SimProcess sim(options);
        ASSERT_FALSE(sim.Path().empty());
        WriteConfigOf(dir, form);
        const ProgramRun run =
            RunProgram(dir, "F1\nEnter\nwait 1000\n",
                       std::string("--real-time ") + form.programOption + " " + sim.Path());
        EXPECT_EQ(run.status, 4);
        EXPECT_EQ(run.output,
                  "Communication with the QL530 has been lost!\n\n Please check the connection "
                  "and try again\n");
        EXPECT_TRUE(run.Drew("Number of Scans: ")) << "the scan had begun";
    }
}

// Nothing listens at the address: one line naming the refusal, and the status of a link that
// cannot be opened.
TEST_F(NetworkProgram, ARefusedConnectionAtStartUpIsNamedWithItsOwnLine) {
    const std::string device = "tcp:127.0.0.1:" + std::to_string(ClosedPort());
    struct Case {
        int kind;
        const char* option;
        std::string line;
    };
    const std::vector<Case> cases{
        {1, "--serial-port", "Cannot connect to the serial device server " + device},
        {2, "--gpib-controller", "Cannot connect to the GPIB controller " + device},
    };
    for (const Case& c : cases) {
        if (c.kind == 1) {
            dir.WriteConfig(1);
        } else {
            dir.WriteGpibConfig(2, 8);
        }
        const ProgramRun run = RunProgram(dir, "F7\nF1\n", std::string(c.option) + " " + device);
        EXPECT_EQ(run.status, 6) << c.option;
        EXPECT_EQ(run.output, c.line + ": Connection refused\n");
    }
}

// The server takes the connection at start-up and resets it at once: the counter never answered,
// and the line says what happened to the connection. The reset may reach the program while it
// connects or at its first exchange; either way it is named.
TEST_F(NetworkProgram, AConnectionResetAtStartUpIsNamed) {
    ResettingServer server;
    dir.WriteConfig(1);
    std::thread resetter([&] { ResettingServer::Reset(server.Accept()); });
    const ProgramRun run =
        RunProgram(dir, "F7\nF1\n", "--real-time --serial-port " + server.Device());
    resetter.join();
    EXPECT_EQ(run.status, 6);
    const std::vector<std::string> named{
        "The QL530 does not answer on " + server.Device() + ": the connection was reset.\n",
        "Cannot connect to the serial device server " + server.Device() +
            ": Connection reset by peer\n"};
    EXPECT_NE(std::find(named.begin(), named.end(), run.output), named.end()) << run.output;
}

// One client at a time, each finding the counter as the one before left it.
TEST(SimOverTcp, ServesOneClientAfterAnother) {
    SimProcess sim({"--tcp", "0", "--seed", "1"});
    const std::optional<NetworkAddress> address = ParseNetworkDevice(sim.Path());
    ASSERT_TRUE(address) << sim.Path();
    for (const auto& [command, reply] : {std::pair{"CI1,1\rCI1\r", "1\r"}, {"ci1\r", "1\r"}}) {
        const OpenedLine line = OpenNetworkLine(*address);
        ASSERT_GE(line.fd, 0) << OpenedLineError(line);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        ASSERT_EQ(WriteAll(line.fd, command, deadline), LinkResult::Ok);
        std::string got;
        for (char c = 0; c != '\r';) {
            ASSERT_EQ(ReadByte(line.fd, c, deadline), LinkResult::Ok) << got;
            got += c;
        }
        EXPECT_EQ(got, reply);
        close(line.fd);
    }
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

#endif

}  // namespace
