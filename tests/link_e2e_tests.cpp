// The serial link against the ql530-sim program on its pseudo-terminal.

#include <gtest/gtest.h>

#ifdef QL530_SIM_BINARY

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "link/command_channel.h"
#include "link/open_link.h"
#include "link/transport/serial_transport.h"
#include "tests/support/fake_host.h"
#include "tests/support/noting_host.h"
#include "tests/support/sim_process.h"

namespace {

constexpr std::chrono::milliseconds kShortBudget{200};

class LinkE2eTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(sim_.Path().empty()); }

    SimProcess sim_;
    const std::string& path_ = sim_.Path();
};

TEST_F(LinkE2eTest, TheCounterAnswersAQueryOverTheSerialTransport) {
    std::unique_ptr<SerialTransport> line = SerialOpen(path_).opened;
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

// Returns once the counter's output has reached the program's end of the line, looking through
// a descriptor of the test's own so that nothing is taken off it.
void WaitUntilWaiting(const std::string& path) {
    const int look = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(look, 0);
    pollfd ready{look, POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 2000), 1);
    close(look);
}

// A reply nobody read is on the line when the next query goes out: here a query sent past the
// channel, as a counter that speaks unasked would leave one.
TEST_F(LinkE2eTest, AStrayReplyBeforeAQueryIsDroppedAndEveryAnswerStaysRight) {
    NotingHost host;
    Gfx gfx(DisplayKind::Colour720x348, host);
    Program p(gfx, host);
    p.link.linkKind = kLinkSerial1;
    OpenLink(p, LinkOptions{path_, GpibCounter::Board, std::nullopt});
    SendCommand(p, "CM3;CI1,2\r");
    ASSERT_EQ(p.transport->Send("CI1\r"), LinkResult::Ok);
    WaitUntilWaiting(path_);

    std::vector<int16_t> answers;
    for (const int index : {1, 3, 1}) {  // CM, CI1, CM
        int16_t answer = -9;
        QueryInteger(p, index, answer);
        answers.push_back(answer);
    }
    EXPECT_EQ(answers, (std::vector<int16_t>{3, 2, 3}));
    EXPECT_EQ(host.events, std::vector<std::string>{"discarded 2 stray bytes \"2\\x0d\""});
}

TEST_F(LinkE2eTest, ACounterThatStopsAnsweringIsALostLink) {
    std::unique_ptr<SerialTransport> line = SerialOpen(path_, kShortBudget).opened;
    sim_.Signal(SIGSTOP);
    ReplyBuffer reply;
    ASSERT_EQ(line->Send("CM\r"), LinkResult::Ok);
    EXPECT_EQ(line->Receive(reply), LinkResult::Lost);
    sim_.Signal(SIGCONT);
}

TEST_F(LinkE2eTest, AKilledCounterProgramIsALostLink) {
    std::unique_ptr<SerialTransport> line = SerialOpen(path_).opened;
    ReplyBuffer reply;
    ASSERT_EQ(line->Send("CM\r"), LinkResult::Ok);
    ASSERT_EQ(line->Receive(reply), LinkResult::Ok);
    sim_.Stop(SIGKILL);
    EXPECT_EQ(line->Receive(reply), LinkResult::Lost);
    EXPECT_EQ(line->Send("CM\r"), LinkResult::Lost);
}

}  // namespace

#else

TEST(LinkE2eTest, NeedsTheSimulatedCounterProgram) {
    GTEST_SKIP() << "ql530-sim is not built";
}

#endif
