// The serial link against the ql530-sim program on its pseudo-terminal.

#include <gtest/gtest.h>

#ifdef QL530_SIM_BINARY

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fake_host.h"
#include "link/command_channel.h"
#include "link/open_link.h"
#include "link/serial_transport.h"

extern char** environ;

namespace {

constexpr int kStartMillis = 5000;
constexpr std::chrono::milliseconds kShortBudget{200};

class LinkE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = QL530_SIM_BINARY;
        std::string seedOption = "--seed";
        std::string seed = "1";
        char* argv[] = {program.data(), seedOption.data(), seed.data(), nullptr};
        ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        output_ = out[0];
        path_ = FirstLine();
        ASSERT_FALSE(path_.empty());
    }

    void TearDown() override {
        if (pid_ > 0) {
            Kill(SIGKILL);
        }
        close(output_);
    }

    std::string FirstLine() {
        std::string line;
        for (char c = 0; c != '\n';) {
            pollfd ready{output_, POLLIN, 0};
            if (poll(&ready, 1, kStartMillis) != 1 || read(output_, &c, 1) != 1) {
                return {};
            }
            line += c;
        }
        line.pop_back();
        return line;
    }

    void Kill(int signal) {
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int output_ = -1;
    std::string path_;
};

TEST_F(LinkE2eTest, TheCounterAnswersAQueryOverTheSerialTransport) {
    std::unique_ptr<SerialTransport> line = SerialOpen(path_);
    ReplyBuffer reply;
    reply.text.fill('x');
    ASSERT_EQ(line->Send("CM\r"), LinkResult::Ok);
    ASSERT_EQ(line->Receive(reply), LinkResult::Ok);
    EXPECT_EQ(std::string(reply.text.data(), 16), "0              x");
}

// Through the link start-up opens and the command channel, as the setup screens send them.
TEST_F(LinkE2eTest, SettingsSentThroughTheChannelAreReadBack) {
    struct Case {
        std::string mnemonic;
        std::string value;
        int16_t readBack;
    };
    const std::vector<Case> cases{{"CI1", ",   2\r", 2}, {"CM", "   3\r", 3}};
    FakeHost host;
    Gfx gfx(DisplayKind::Colour720x348, host);
    Program p(gfx, host);
    p.link.linkKind = kLinkSerial1;
    OpenLink(p, LinkOptions{path_, GpibCounter::Board, std::nullopt});
    for (const Case& c : cases) {
        for (const std::string& piece : {c.mnemonic, c.value, c.mnemonic, std::string("\r")}) {
            SendCommand(p, piece);
        }
        ReadReply(p);
        EXPECT_EQ(ReplyInteger16(p.reply, 6), c.readBack) << c.mnemonic;
        SendCommand(p, c.mnemonic);
        SendCommand(p, "\r");
        ReadReply(p);
        EXPECT_EQ(ReplyInteger16(p.reply, 5), c.readBack) << c.mnemonic;
    }
}

TEST_F(LinkE2eTest, ACounterThatStopsAnsweringIsALostLink) {
    std::unique_ptr<SerialTransport> line = SerialOpen(path_, kShortBudget);
    kill(pid_, SIGSTOP);
    ReplyBuffer reply;
    ASSERT_EQ(line->Send("CM\r"), LinkResult::Ok);
    EXPECT_EQ(line->Receive(reply), LinkResult::Lost);
    kill(pid_, SIGCONT);
}

TEST_F(LinkE2eTest, AKilledCounterProgramIsALostLink) {
    std::unique_ptr<SerialTransport> line = SerialOpen(path_);
    ReplyBuffer reply;
    ASSERT_EQ(line->Send("CM\r"), LinkResult::Ok);
    ASSERT_EQ(line->Receive(reply), LinkResult::Ok);
    Kill(SIGKILL);
    EXPECT_EQ(line->Receive(reply), LinkResult::Lost);
    EXPECT_EQ(line->Send("CM\r"), LinkResult::Lost);
}

}  // namespace

#else

TEST(LinkE2eTest, NeedsTheSimulatedCounterProgram) {
    GTEST_SKIP() << "ql530-sim is not built";
}

#endif
