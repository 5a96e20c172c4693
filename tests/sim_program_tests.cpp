// Runs the ql530-sim program itself and talks to it over its pseudo-terminal.

#include <gtest/gtest.h>

#ifdef QL530_SIM_BINARY

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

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

class SimProgramTest : public ::testing::Test {
  protected:
    void Start(std::vector<std::string> args) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        args.insert(args.begin(), QL530_SIM_BINARY);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid_, QL530_SIM_BINARY, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        output_ = out[0];
    }

    // The device path, the first line the program prints.
    std::string DevicePath() {
        std::string line;
        EXPECT_TRUE(ReadUntil(output_, '\n', line));
        return line.empty() ? line : line.substr(0, line.size() - 1);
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

    std::string Exchange(int fd, const std::string& command) {
        std::string reply;
        EXPECT_EQ(write(fd, command.data(), command.size()), static_cast<ssize_t>(command.size()));
        EXPECT_TRUE(ReadUntil(fd, '\r', reply)) << command;
        return reply;
    }

    // Stops the program with SIGTERM; its exit status.
    int Stop() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void TearDown() override {
        if (pid_ > 0) {
            Stop();
        }
        if (output_ >= 0) {
            close(output_);
        }
    }

    pid_t pid_ = -1;
    int output_ = -1;
};

TEST_F(SimProgramTest, ServesTheCounterOnAPseudoTerminal) {
    Start({"--seed", "1"});
    std::string path = DevicePath();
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
    EXPECT_EQ(Stop(), 0);
}

TEST_F(SimProgramTest, LogsTheLinesItReceivesAndSends) {
    std::string log = testing::TempDir() + "ql530_sim_test.log";
    std::remove(log.c_str());
    Start({"--log", log, "--wire-timing"});
    int line = OpenRaw(DevicePath());
    ASSERT_GE(line, 0);
    EXPECT_EQ(Exchange(line, "NP 250;NP\r"), "250\r");
    close(line);
    EXPECT_EQ(Stop(), 0);

    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find(" < NP 250;NP\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(" > 250\n"), std::string::npos) << text.str();
}

// A client that writes queries faster than it reads the replies: the simulator stops reading
// while its replies wait for the line, and goes on once the client reads, losing nothing and
// answering in order.
TEST_F(SimProgramTest, AnswersEveryQueryOfAClientThatWritesFasterThanItReads) {
    Start({"--seed", "1"});
    int line = OpenRaw(DevicePath());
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
    EXPECT_EQ(Stop(), 0);
}

TEST_F(SimProgramTest, RefusesAnUnknownOption) {
    Start({"--baud", "9600"});
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 64);
}

}  // namespace

#endif
