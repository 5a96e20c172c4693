// Runs the ql530-sim program itself and talks to it over its pseudo-terminal.

#include <gtest/gtest.h>

#ifdef QL530_SIM_BINARY

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/stop_request.h"

#include "tests/support/scratch_dir.h"
#include "tests/support/sim_process.h"

namespace {

constexpr int kTimeoutMillis = 5000;

// Reads from `fd` until `text` ends with `end`; false on a time-out or end of file.
bool ReadUntil(int fd, char end, std::string& text) {
    while (text.empty() || text.back() != end) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, kTimeoutMillis) != 1) {
            return false;
        }
        char c;
        if (read(fd, &c, 1) != 1) {
            return false;
        }
        text += c;
    }
    return true;
}

int OpenRaw(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0) {
        termios attributes{};
        tcgetattr(fd, &attributes);
        cfmakeraw(&attributes);
        tcsetattr(fd, TCSANOW, &attributes);
    }
    return fd;
}

// A client of the simulator's "tcp:127.0.0.1:PORT"; -1 when it cannot connect.
int ConnectLoopback(const std::string& address) {
    const std::string prefix = "tcp:127.0.0.1:";
    if (address.rfind(prefix, 0) != 0) {
        return -1;
    }
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(std::stoi(address.substr(prefix.size()))));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Exchange(int fd, const std::string& command) {
    std::string reply;
    EXPECT_EQ(write(fd, command.data(), command.size()), static_cast<ssize_t>(command.size()));
    EXPECT_TRUE(ReadUntil(fd, '\r', reply)) << command;
    return reply;
}

TEST(SimProgram, ServesTheCounterOnAPseudoTerminal) {
    SimProcess sim({"--seed", "1"});
    const std::string& path = sim.Path();
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    int line = OpenRaw(path);
    ASSERT_GE(line, 0);
    EXPECT_EQ(Exchange(line, "CM\r"), "0\r");
    EXPECT_EQ(Exchange(line, "CI1,1\rCI1\r"), "1\r");
    close(line);

    // A second client finds the counter as the first one left it.
    line = OpenRaw(path);
    ASSERT_GE(line, 0);
    EXPECT_EQ(Exchange(line, "ci1\r"), "1\r");
    close(line);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(SimProgram, LogsTheLinesItReceivesAndSends) {
    const ScratchDir dir("sim-log");
    const std::string log = (dir.Path() / "sim.log").string();
    SimProcess sim({"--log", log, "--wire-timing"});
    int line = OpenRaw(sim.Path());
    ASSERT_GE(line, 0);
    EXPECT_EQ(Exchange(line, "NP 250;NP\r"), "250\r");
    close(line);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);

    const std::string text = ReadFile(log);
    EXPECT_NE(text.find(" < NP 250;NP\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" > 250\n"), std::string::npos) << text;
}

// SIGTERM (a kill), SIGINT (Ctrl+C) and SIGHUP (a closed terminal) end the simulator well
// wherever it waits: on its line with or without a time-out, for a network client, or with one
// connected. The log then holds every line exchanged before.
TEST(SimProgram, EndsWellOnAStopSignalWithItsLogWritten) {
    enum class Client { PseudoTerminal, Network, None };
    struct Case {
        const char* where;
        std::vector<std::string> options;
        Client client;
    };
    const Case cases[] = {
        {"on its pseudo-terminal", {}, Client::PseudoTerminal},
        {"paced, with front-panel changes due",
         {"--wire-timing", "--front-panel-every", "0.1"},
         Client::PseudoTerminal},
        {"with a network client", {"--tcp", "0"}, Client::Network},
        {"waiting for a network client", {"--tcp", "0"}, Client::None},
    };
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (const auto& [where, options, client] : cases) {
            SCOPED_TRACE(SignalName(signal) + " " + where);
            const ScratchDir dir("sim-stop");
            const std::string log = dir.PathOf("sim.log");
            std::vector<std::string> args = options;
            args.insert(args.end(), {"--seed", "1", "--log", log});
            SimProcess sim(args);
            const int line = client == Client::PseudoTerminal ? OpenRaw(sim.Path())
                             : client == Client::Network      ? ConnectLoopback(sim.Path())
                                                              : -1;
            if (client != Client::None) {
                ASSERT_GE(line, 0) << sim.Path();
                EXPECT_EQ(Exchange(line, "NP 250;NP\r"), "250\r");
            }
            EXPECT_EQ(sim.Stop(signal), 0);
            if (line >= 0) {
                close(line);
            }
            const std::string text = ReadFile(log);
            if (client == Client::None) {
                EXPECT_EQ(text, "");
            } else {
                EXPECT_NE(text.find(" < NP 250;NP\n"), std::string::npos) << text;
                EXPECT_NE(text.find(" > 250\n"), std::string::npos) << text;
            }
        }
    }
}

// A client that writes queries faster than it reads the replies: the simulator stops reading
// while its replies wait for the line, and goes on once the client reads, losing nothing and
// answering in order.
TEST(SimProgram, AnswersEveryQueryOfAClientThatWritesFasterThanItReads) {
    SimProcess sim({"--seed", "1"});
    int line = OpenRaw(sim.Path());
    ASSERT_GE(line, 0);
    ASSERT_EQ(fcntl(line, F_SETFL, fcntl(line, F_GETFL) | O_NONBLOCK), 0);
    constexpr int kQueries = 50'000;  // far more than the line's buffers hold
    std::string queries;
    std::string expected;
    for (int i = 0; i < kQueries; ++i) {
        queries += "NP;CM\r";
        expected += "100\r0\r";
    }
    size_t written = 0;
    auto writeSome = [&] {  // false when the line takes nothing for now
        ssize_t count = write(line, queries.data() + written, queries.size() - written);
        if (count < 0) {
            EXPECT_EQ(errno, EAGAIN);
            return false;
        }
        written += static_cast<size_t>(count);
        return true;
    };
    // The client writes whenever the line takes bytes and reads a few only when it cannot: the
    // simulator's replies pile up until it must stop reading.
    std::string replies;
    while (replies.size() < expected.size()) {
        if (written < queries.size() && writeSome()) {
            continue;
        }
        short events = POLLIN | (written < queries.size() ? POLLOUT : 0);
        pollfd ready{line, events, 0};
        ASSERT_EQ(poll(&ready, 1, kTimeoutMillis), 1) << replies.size() << " bytes of replies";
        if (ready.revents & POLLIN) {
            char bytes[64];
            ssize_t count = read(line, bytes, sizeof bytes);
            ASSERT_GT(count, 0);
            replies.append(bytes, static_cast<size_t>(count));
        }
    }
    EXPECT_EQ(written, queries.size());
    EXPECT_TRUE(replies == expected) << "the replies differ from the queries' answers";
    close(line);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(SimProgram, RefusesAnUnknownOption) {
    SimProcess sim({"--baud", "9600"});
    EXPECT_TRUE(sim.Path().empty());
    EXPECT_EQ(sim.Wait(), 64);
}

// The first line of output is then the usage, not a device.
TEST(SimProgram, HelpPrintsTheUsageAndEndsWell) {
    for (const char* option : {"--help", "-h"}) {
        SimProcess sim({option});
        EXPECT_EQ(sim.Path().rfind("usage: ql530-sim [--device PATH]", 0), 0u) << sim.Path();
        EXPECT_EQ(sim.Wait(), 0) << option;
    }
}

}  // namespace

#endif
