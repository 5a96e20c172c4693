// The serial link against the ql530-sim program on its pseudo-terminal.

#include <gtest/gtest.h>

#ifdef QL530_SIM_BINARY

#include <signal.h>

#include <string>
#include <vector>

#include "link/command_channel.h"
#include "link/open_link.h"
#include "link/transport/serial_transport.h"
#include "tests/support/fake_host.h"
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
