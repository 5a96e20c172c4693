// How the command server keeps its clients: ql785 headless with --listen against the ql530-sim
// program on its pseudo-terminal. What a client sent before it closed runs, and is answered while
// it reads; the server answers from the moment it listens; waiting input is bounded; --allow,
// --read-only and SYST:LOCK decide who may change what.

#include <gtest/gtest.h>

#ifdef QL530_SIM_BINARY

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <signal.h>

#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/remote_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sim_process.h"

namespace {

// Drives the built program as a separate process over real sockets and judges it by its answers,
// by the end of a connection, by its memory or by its exit code. Start comes first in a test,
// since Client and ResidentKib use the program it launches; a later Start replaces that program
// while the simulator stays the same. Commands that only change something send no answer, so tests
// follow them with a query, or read the refusal with SYST:ERR? on the same connection. Effects of
// one client on another are polled with AskUntil.
class RemoteSessionsTest : public ::testing::Test {
  protected:
    void Start(const std::vector<std::string>& extra = {}) {
        ASSERT_FALSE(sim_.Path().empty());
        dir_.WriteConfig(1);
        std::vector<std::string> args{"--serial-port", sim_.Path()};
        args.insert(args.end(), extra.begin(), extra.end());
        // Ends the old program before the new one is built. Assignment alone would construct the
        // new one first, and both would run on the same serial path and directory.
        program_.reset();
        program_ = std::make_unique<ListeningProgram>(dir_.Path(), args);
        ASSERT_NE(program_->Port(), 0) << program_->ErrorOutput();
    }
    std::unique_ptr<RemoteClient> Client(const std::string& host = "127.0.0.1") {
        return std::make_unique<RemoteClient>(program_->Port(), host);
    }
    // Asks until the answer is `wanted` (a change from another connection may run a pass
    // later); the last answer.
    static std::string AskUntil(RemoteClient& client, const std::string& query,
                                const std::function<bool(const std::string&)>& wanted) {
        // Starts empty, so `wanted` must reject an empty string or nothing is asked. The query may
        // be sent up to 500 times and so must bear repeating. The last answer comes back even when
        // it never matched, which is why callers compare it again.
        std::string answer;
        for (int tries = 0; tries < 500 && !wanted(answer); ++tries) {
            answer = client.Ask(query).value_or("(none)");
        }
        return answer;
    }
    // The program's resident memory in KiB.
    long ResidentKib() const {
        std::ifstream status("/proc/" + std::to_string(program_->Pid()) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmRSS:")) {
                // For "VmRSS:     5120 kB" this drops the six characters of the label; stol skips
                // the blanks and stops at the unit, giving 5120.
                return std::stol(line.substr(6));
            }
        }
        return -1;
    }

    // Members are destroyed in reverse order: the program goes first, then the simulator it talks
    // to, then the directory it was given.
    ScratchDir dir_{testing::UnitTest::GetInstance()->current_test_info()->name()};
    SimProcess sim_{{"--seed", "5", "--setup", "CP2,1E4;DT0"}};
    std::unique_ptr<ListeningProgram> program_;
};

bool StartsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

// The answer to *IDN?: maker, model, serial, version.
bool Identifies(const std::string& answer) {
    // The commas on both sides make the model a whole field with others around it; the "(none)" of
    // a missing answer fails.
    return answer.find(",QL785,") != std::string::npos;
}

TEST_F(RemoteSessionsTest, WhatAClientSentBeforeItClosedRunsAndIsAnsweredWhileItReads) {
    enum class State { Idle, Scanning, TitleScreen };
    enum class Ending { Close, HalfClose };
    struct Case {
        State state;
        Ending ending;
        bool change;
    };
    std::vector<Case> cases;
    // Twelve cases, title screen last: the first eight share one program, and each of the last
    // four starts its own.
    for (const State state : {State::Idle, State::Scanning, State::TitleScreen}) {
        for (const Ending ending : {Ending::Close, Ending::HalfClose}) {
            for (const bool change : {false, true}) {
                cases.push_back({state, ending, change});
            }
        }
    }
    for (const Case& c : cases) {
        const std::string label = std::string(c.state == State::Idle       ? "idle"
                                              : c.state == State::Scanning ? "scanning"
                                                                           : "title screen") +
                                  (c.ending == Ending::Close ? ", close" : ", half-close") +
                                  (c.change ? ", change" : ", query");
        // A new program for the title screen, which lasts 1.5 s; one for the rest.
        if (c.state == State::TitleScreen || !program_) {
            Start();
        }
        auto client = Client();
        std::unique_ptr<RemoteClient> helper;
        if (c.state != State::TitleScreen) {
            // The count goes back to 1 because an earlier case on the same program may have left
            // it at 7, and the check below would then pass without this case's command.
            helper = Client();
            // Past the title screen: a change is answered only once the program serves it.
            ASSERT_EQ(helper->Ask("SCAN:RESET;SCAN:COUN 1;SCAN:COUN?"), "1") << label;
            if (c.state == State::Scanning) {
                helper->Send("SETT:NP 2000;INIT\n");
                ASSERT_TRUE(StartsWith(AskUntil(*helper, "SCAN:STAT?",
                                                [](auto& a) { return StartsWith(a, "RUNNING"); }),
                                       "RUNNING"))
                    << label;
            }
        }
        // 7 differs from the 1 set above, so reading 7 later proves that this client's command
        // ran. A pause needs the running scan awaited above.
        const std::string command = !c.change                    ? "*IDN?"
                                    : c.state == State::Scanning ? "SCAN:PAUS"
                                                                 : "SCAN:COUN 7";
        ASSERT_TRUE(client->Send(command + "\n")) << label;
        // With only its sending side closed, the client can still read its answer and then the end
        // of the stream. After a full close nobody is left to read, so the outcome is looked for
        // through the helper.
        if (c.ending == Ending::HalfClose) {
            client->HalfClose();
            if (!c.change) {
                EXPECT_TRUE(Identifies(client->Line().value_or("(none)"))) << label;
            }
            EXPECT_TRUE(client->ReadToEnd()) << label << ": the connection stayed open";
        } else {
            client->Close();
        }
        // On the title screen the helper comes only now; waiting for its setup earlier would have
        // outlasted the screen.
        if (!helper) {
            helper = Client();
        }
        if (!c.change) {
            EXPECT_TRUE(Identifies(helper->Ask("*IDN?").value_or("(none)"))) << label;
        } else if (c.state == State::Scanning) {
            EXPECT_TRUE(StartsWith(
                AskUntil(*helper, "SCAN:STAT?", [](auto& a) { return StartsWith(a, "PAUSED"); }),
                "PAUSED"))
                << label;
            // Clears the paused scan for the next case on this program. The helper closes right
            // after, so this line itself relies on commands sent before a close being run.
            helper->Send("SCAN:RESET\n");
        } else {
            EXPECT_EQ(AskUntil(*helper, "SCAN:COUN?", [](auto& a) { return a == "7"; }), "7")
                << label;
        }
    }
    // An exit sent just before the close ends the program as a confirmed quit does.
    Start();
    auto client = Client();
    client->Send("SYST:EXIT\n");
    client->Close();
    EXPECT_EQ(program_->Wait(), 0);
}

TEST_F(RemoteSessionsTest, AFloodWhileCommandsWaitIsRefusedAndTheMemoryStaysBounded) {
    Start();
    auto driver = Client();
    driver->Send("SETT:NP 2000;INIT\n");
    ASSERT_TRUE(StartsWith(
        AskUntil(*driver, "SCAN:STAT?", [](auto& a) { return StartsWith(a, "RUNNING"); }),
        "RUNNING"));
    // Taken once the scan runs, so that what the scan needed to start is not counted as growth.
    const long before = ResidentKib();
    auto flood = Client();
    // Holds back this connection's later commands while the scan is running, so the queries below
    // pile up as input instead of being answered and drained.
    flood->Send("*WAI\n");
    std::string lines;
    for (int i = 0; i < 10000; ++i) {
        lines += "*IDN?\n";
    }
    // 60 000 bytes at a time until the server stops taking them (it closed the connection).
    for (int i = 0; i < 2000 && flood->Send(lines); ++i) {
    }
    // The refusal is the first line to arrive: none of the waiting queries was answered before it.
    const std::string refused = flood->Line().value_or("(none)");
    EXPECT_TRUE(StartsWith(refused, "-363,\"Input buffer overrun; more than 1048576 bytes"))
        << refused;
    EXPECT_TRUE(flood->ReadToEnd()) << "the connection stayed open";
    // 16 MiB leaves room for the bounded input and ordinary variation, but not for the roughly 114
    // MiB the loop could send.
    EXPECT_LT(ResidentKib() - before, 16 * 1024);
    // The scan went on.
    EXPECT_TRUE(StartsWith(driver->Ask("SCAN:STAT?").value_or("(none)"), "RUNNING"));
    driver->Send("SYST:EXIT\n");
    EXPECT_EQ(program_->Wait(), 0);
}

TEST_F(RemoteSessionsTest, ReadOnlyServesQueriesOnlyAndTheLockGivesOneConnectionTheChanges) {
    Start({"--read-only"});
    auto client = Client();
    client->Send("SCAN:COUN 3\n");
    EXPECT_EQ(client->Ask("SYST:ERR?"),
              "-221,\"Settings conflict; this server answers queries only (--read-only)\"");
    // Still the starting value, so the refused change had no effect.
    EXPECT_EQ(client->Ask("SCAN:COUN?"), "1");
    client->Send("SYST:EXIT\n");
    EXPECT_EQ(client->Ask("SYST:ERR?").value_or("").rfind("-221,", 0), 0u);
    // SYST:EXIT was refused as well, so a signal has to end this program, again with status 0.
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);

    Start();
    auto holder = Client();
    auto other = Client();
    EXPECT_EQ(holder->Ask("SYST:LOCK ON;SYST:LOCK?"), "1");
    // The answer tells whether the asking connection holds the lock, not whether anyone does.
    EXPECT_EQ(other->Ask("SYST:LOCK?"), "0");
    other->Send("SCAN:COUN 3\n");
    const std::string refused = other->Ask("SYST:ERR?").value_or("(none)");
    EXPECT_TRUE(StartsWith(refused, "-221,\"Settings conflict; the lock is held by 127.0.0.1:"))
        << refused;
    other->Send("SYST:LOCK ON\n");
    EXPECT_TRUE(StartsWith(other->Ask("SYST:ERR?").value_or(""), "-221,")) << "taken twice";
    EXPECT_EQ(other->Ask("SCAN:COUN?"), "1");  // queries are answered
    EXPECT_EQ(holder->Ask("SCAN:COUN 4;SCAN:COUN?"), "4");
    // The lock ends with its connection.
    holder->Close();
    // The server may notice the close some passes later, so change and query are repeated
    // together; until the lock is gone the count stays at the holder's 4.
    EXPECT_EQ(AskUntil(*other, "SCAN:COUN 5;SCAN:COUN?", [](auto& a) { return a == "5"; }), "5");
    EXPECT_EQ(other->Ask("SYST:LOCK ON;SYST:LOCK OFF;SYST:LOCK?"), "0");
    other->Send("SYST:EXIT\n");
    EXPECT_EQ(program_->Wait(), 0);
}

// An IPv4 address of this machine other than loopback, when it has one: clients that come
// through it come as from another machine.
std::optional<std::string> OutwardAddress() {
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    for (const ifaddrs* a = all; a != nullptr && !found; a = a->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come first.
        if (a->ifa_addr != nullptr && a->ifa_addr->sa_family == AF_INET) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            if (ntohl(address->sin_addr.s_addr) >> 24 != 127) {
                std::array<char, INET_ADDRSTRLEN> text{};
                inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size());
                found = text.data();
            }
        }
    }
    // The list belongs to the caller of getifaddrs; `found` holds its own copy of the text.
    freeifaddrs(all);
    return found;
}

TEST_F(RemoteSessionsTest, AllowedNetworksDecideWhoConnectsFromBeyondLoopback) {
    const auto outward = OutwardAddress();
    if (!outward) {
        GTEST_SKIP() << "this machine has no address beyond loopback";
    }
    struct Case {
        std::string allow;
        bool outwardServed;
    };
    const std::vector<Case> cases{
        {"10.255.255.0/24", false},
        {*outward + "/32", true},
        {*outward + "/8", true},
    };
    for (const Case& c : cases) {
        Start({"--listen", "0.0.0.0:0", "--allow", "10.255.255.0/24", "--allow", c.allow});
        auto from = Client(*outward);
        if (c.outwardServed) {
            EXPECT_EQ(from->Ask("SCAN:COUN?"), "1") << c.allow;
        } else {
            // Closed without a single byte, not even an error line.
            EXPECT_EQ(from->ReadToEnd(), 0u) << c.allow << ": served";
        }
        // Loopback is served though no --allow here names it.
        auto local = Client();
        EXPECT_EQ(local->Ask("SCAN:COUN?"), "1") << c.allow;
        local->Send("SYST:EXIT\n");
        EXPECT_EQ(program_->Wait(), 0);
        // Read after the program has ended, so the output is complete. The warning is expected in
        // each case, whatever --allow says.
        const std::string errors = program_->ErrorOutput();
        EXPECT_NE(errors.find("ql785: warning: 0.0.0.0:"), std::string::npos) << errors;
    }
}

}  // namespace

#endif
