// The command server inside a program on the virtual clock, its clients real loopback (or
// outward) connections: each pass runs a bounded slice of commands, clients taken in turn; idle
// and non-reading clients are closed after their times on the host's clock; the last slot is
// kept for a client of this machine.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tick_clock.h"
#include "config/link_config.h"
#include "frame/screen/screen.h"
#include "frame/startup.h"
#include "frame/state/program.h"
#include "remote/commands/remote_control.h"
#include "remote/remote_server.h"
#include "tests/support/fake_host.h"
#include "tests/support/remote_run.h"

namespace {

uint32_t TicksOf(uint32_t seconds) {
    return static_cast<uint32_t>(int64_t{seconds} * 1000000 / kMicrosecondsPerTick);
}

// An IPv4 address of this machine other than loopback, when it has one.
std::optional<std::string> OutwardAddress() {
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    for (const ifaddrs* a = all; a != nullptr && !found; a = a->ifa_next) {
        if (a->ifa_addr != nullptr && a->ifa_addr->sa_family == AF_INET) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            if (ntohl(address->sin_addr.s_addr) >> 24 != 127) {
                std::array<char, INET_ADDRSTRLEN> text{};
                inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size());
                found = text.data();
            }
        }
    }
    freeifaddrs(all);
    return found;
}

class RemoteServerTest : public ::testing::Test {
  protected:
    void Listen(const std::string& host = "127.0.0.1") {
        p_.link.linkKind = kLinkDemonstration;
        ConnectProgram(p_);
        SetUpScreen(p_);
        auto opened = RemoteServer::Open(ListenAddress{host, 0});
        auto* server = std::get_if<std::unique_ptr<RemoteServer>>(&opened);
        ASSERT_NE(server, nullptr) << std::get<std::string>(opened);
        server_ = server->get();
        control_ = std::make_unique<RemoteControl>(p_, std::move(*server), "demonstration");
        control_->Connect();
    }
    std::unique_ptr<RemoteClient> Client(const std::string& host = "127.0.0.1") {
        auto client = std::make_unique<RemoteClient>(server_->Port(), host);
        EXPECT_TRUE(client->Connected());
        return client;
    }
    void Serve() { control_->Serve(RemoteControl::Place::MainLoop); }
    // Serves until `c` has a line (a pass at most each time its own answer may take).
    std::optional<std::string> ServedLine(RemoteClient& c, int passes = 200) {
        for (int i = 0; i < passes; ++i) {
            Serve();
            if (auto line = c.Line(1)) {
                return line;
            }
        }
        return std::nullopt;
    }

    FakeHost host_;
    Gfx gfx_{DisplayKind::Colour720x348, host_};
    Program p_{gfx_, host_};
    RemoteServer* server_ = nullptr;
    std::unique_ptr<RemoteControl> control_;
};

TEST_F(RemoteServerTest, ALongLineIsServedOverSeveralPassesAndTheOthersBetween) {
    Listen();
    auto longLine = Client();
    auto other = Client();
    constexpr int kQueries = 1000;
    std::string line = "SCAN:COUN?";
    for (int i = 1; i < kQueries; ++i) {
        line += ";SCAN:COUN?";
    }
    longLine->Send(line + "\n");
    Serve();  // takes the connection and the line
    other->Send("*IDN?\n");
    Serve();
    EXPECT_TRUE(other->Line(1000)) << "the other client waited for the long line";
    EXPECT_FALSE(longLine->Line(1)) << "the long line ran in one pass";
    int passes = 1;
    std::optional<std::string> answers;
    for (; passes < 1000 && !(answers = longLine->Line(1)); ++passes) {
        Serve();
    }
    ASSERT_TRUE(answers);
    // One answer line for the line, its answers joined by ';'.
    EXPECT_EQ(std::count(answers->begin(), answers->end(), ';'), kQueries - 1);
    EXPECT_GE(passes, kQueries / kCommandsPerPass);
}

TEST_F(RemoteServerTest, IdleConnectionsCloseAfterTheirTimeWhileStreamsStay) {
    Listen();
    auto idle = Client();
    auto stream = Client();
    idle->Send("*IDN?\n");
    ASSERT_TRUE(ServedLine(*idle));
    stream->Send("SYST:STRE ON\n");
    Serve();
    host_.AdvanceTicks(TicksOf(kIdleCloseSeconds) - 2);
    Serve();
    ASSERT_EQ(server_->Connections().size(), 2u) << "closed before its time";
    // A question restarts the time.
    idle->Send("*IDN?\n");
    ASSERT_TRUE(ServedLine(*idle));
    host_.AdvanceTicks(TicksOf(kIdleCloseSeconds) - 2);
    Serve();
    ASSERT_EQ(server_->Connections().size(), 2u);
    host_.AdvanceTicks(4);
    Serve();
    EXPECT_TRUE(idle->ReadToEnd(1000)) << "the idle connection stayed open";
    ASSERT_EQ(server_->Connections().size(), 1u);
    EXPECT_TRUE(server_->Connections().front()->streaming);
}

TEST_F(RemoteServerTest, AClientThatReadsNothingIsDroppedOnceItsAnswersWaitTooLong) {
    Listen();
    auto sleeper = Client();
    auto other = Client();
    Serve();
    ASSERT_EQ(server_->Connections().size(), 2u);
    const RemoteConnection& c = *server_->Connections().front();
    // Answers until the socket takes no more of them: then they wait in the server.
    std::string asks;
    for (int i = 0; i < 2000; ++i) {
        asks += "SETT:ALL?\n";
    }
    for (int i = 0; i < 20000 && !c.HasOutput(); ++i) {
        if (!c.input.HasLine() && c.session.messages.empty()) {
            sleeper->Send(asks);
        }
        Serve();
    }
    ASSERT_TRUE(server_->Connections().front()->HasOutput());
    host_.AdvanceTicks(TicksOf(kStalledOutputSeconds) - 2);
    Serve();
    ASSERT_EQ(server_->Connections().size(), 2u) << "dropped before its time";
    host_.AdvanceTicks(4);
    Serve();
    ASSERT_EQ(server_->Connections().size(), 1u);
    other->Send("*IDN?\n");
    EXPECT_TRUE(ServedLine(*other));
}

TEST_F(RemoteServerTest, TheLastSlotIsKeptForAClientOfThisMachine) {
    const auto outward = OutwardAddress();
    if (!outward) {
        GTEST_SKIP() << "this machine has no address beyond loopback";
    }
    Listen("0.0.0.0");
    std::vector<std::unique_ptr<RemoteClient>> clients;
    for (size_t i = 0; i + 1 < kMostConnections; ++i) {
        clients.push_back(Client(*outward));
        Serve();
    }
    ASSERT_EQ(server_->Connections().size(), kMostConnections - 1);
    auto refused = Client(*outward);
    EXPECT_EQ(ServedLine(*refused),
              "-221,\"Settings conflict; too many connections, at most 8, the last one for this "
              "machine\"");
    EXPECT_TRUE(refused->ReadToEnd(1000));
    auto local = Client();
    local->Send("*IDN?\n");
    EXPECT_TRUE(ServedLine(*local));
    EXPECT_EQ(server_->Connections().size(), kMostConnections);
    // Once every slot is taken, a client of this machine is refused too.
    auto late = Client();
    EXPECT_EQ(ServedLine(*late), "-221,\"Settings conflict; too many connections, at most 8\"");
}

}  // namespace
