// The command server end to end: ql785 headless with --listen against the ql530-sim program on
// its pseudo-terminal (or in demonstration mode), driven by clients over TCP.

#include <gtest/gtest.h>

#ifdef QL530_SIM_BINARY

#include <signal.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/records/data_file.h"
#include "tests/support/remote_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sim_process.h"

namespace {

class RemoteE2eTest : public ::testing::Test {
  protected:
    // The program on the simulated counter over the serial line; its points take a few
    // milliseconds each.
    void Start(const std::vector<std::string>& extra = {}) {
        ASSERT_FALSE(sim_.Path().empty());
        dir_.WriteConfig(1);
        std::vector<std::string> args{"--serial-port", sim_.Path()};
        args.insert(args.end(), extra.begin(), extra.end());
        program_ = std::make_unique<ListeningProgram>(dir_.Path(), args);
        ASSERT_NE(program_->Port(), 0) << program_->ErrorOutput();
    }
    std::unique_ptr<RemoteClient> Client() {
        return std::make_unique<RemoteClient>(program_->Port());
    }
    // Ends the program with SYST:EXIT; its exit status.
    int Exit(RemoteClient& client) {
        client.Send("SYST:EXIT\n");
        return program_->Wait();
    }

    ScratchDir dir_{testing::UnitTest::GetInstance()->current_test_info()->name()};
    SimProcess sim_{{"--seed", "5", "--setup", "CP2,1E4;DT0"}};
    std::unique_ptr<ListeningProgram> program_;
};

TEST_F(RemoteE2eTest, AClientRunsAnAcquisitionReadsItInBothFormsAndStoresIt) {
    Start();
    auto client = Client();
    ASSERT_TRUE(client->Connected());
    EXPECT_EQ(client->Ask("*IDN?").value_or("").rfind("QL785 Developers,QL785,0,", 0), 0u);
    EXPECT_EQ(client->Ask("SYST:LINK?"), "\"serial " + sim_.Path() + "\"");
    client->Send("SETT:NP 7;SCAN:COUN 2\n");
    EXPECT_EQ(client->Ask("SETT:NP?"), "7");
    EXPECT_EQ(client->Ask("scan:count?"), "2");
    client->Send("INIT\n");
    EXPECT_EQ(client->Ask("*OPC?"), "1");
    EXPECT_EQ(client->Ask("SCAN:STAT?"), "DONE,2,7,7,2");
    EXPECT_EQ(client->Ask("TRAC:POIN?"), "7");

    const std::vector<std::string> asciiA = Fields(client->Ask("TRAC:DATA? A").value_or(""));
    const std::vector<std::string> asciiLeft = Fields(client->Ask("TRAC:DATA? LEFT").value_or(""));
    ASSERT_EQ(asciiA.size(), 7u);
    ASSERT_EQ(asciiLeft.size(), 7u);
    client->Send("FORM INT,32\n");
    EXPECT_EQ(client->Ask("FORM?"), "INT,32");
    client->Send("TRAC:DATA? A\n");
    const std::vector<int32_t> blockA = LittleEndianValues<int32_t>(client->Block().value_or(""));
    client->Send("FORM REAL,32\n");
    EXPECT_EQ(client->Ask("FORM?"), "REAL,32");
    client->Send("TRAC:DATA? LEFT\n");
    const std::vector<float> blockLeft = LittleEndianValues<float>(client->Block().value_or(""));
    ASSERT_EQ(blockA.size(), 7u);
    ASSERT_EQ(blockLeft.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(std::to_string(blockA[i]), asciiA[i]);
        EXPECT_GT(blockA[i], 0);  // two scans of counts summed
        EXPECT_EQ(std::bit_cast<uint32_t>(std::stof(asciiLeft[i])),
                  std::bit_cast<uint32_t>(blockLeft[i]))
            << asciiLeft[i];
    }

    client->Send("MMEM:STOR:DATA \"run1\",\"stored remotely\"\n");
    EXPECT_EQ(client->Ask("SYST:ERR?"), "0,\"No error\"");
    const auto stored = DecodeDataFile(dir_.Read("run1.530"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::string(stored->comment.data(), 15), "stored remotely");
    EXPECT_EQ(stored->countsA, blockA);
    EXPECT_EQ(client->Ask("MMEM:CAT?"), "\"run1.530\"");

    EXPECT_EQ(Exit(*client), 0);
    const std::string log = dir_.Read("events.log");
    EXPECT_NE(log.find("remote \"INIT\""), std::string::npos);
    EXPECT_NE(log.find("remote \"MMEM:STOR:DATA \\x22run1\\x22,\\x22stored remotely\\x22\""),
              std::string::npos);
    EXPECT_NE(log.find("end 0 \"End of QL785 program\""), std::string::npos);
}

TEST_F(RemoteE2eTest, PauseHoldsTheAcquisitionAndResumeFinishesIt) {
    Start();
    auto client = Client();
    client->Send("SETT:NP 400;INIT;SCAN:PAUS\n");
    const std::vector<std::string> paused = Fields(client->Ask("SCAN:STAT?").value_or(""));
    ASSERT_EQ(paused.size(), 5u);
    EXPECT_EQ(paused[0], "PAUSED");
    EXPECT_EQ(client->Ask("SCAN:STAT?"), client->Ask("SCAN:STAT?"));  // nothing collected
    client->Send("SCAN:RES\n");
    EXPECT_EQ(Fields(client->Ask("SCAN:STAT?").value_or(""))[0], "RUNNING");
    // Sent while the program waits for the counter's reply, a change waits for the main loop
    // instead of being refused; queries meanwhile are answered at once.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Fields(client->Ask("SCAN:STAT?").value_or(""))[0], "RUNNING");
    }
    client->Send("SCAN:PAUS\n");
    EXPECT_EQ(Fields(client->Ask("SCAN:STAT?").value_or(""))[0], "PAUSED");
    EXPECT_EQ(client->Ask("SYST:ERR?"), "0,\"No error\"");
    client->Send("SCAN:RES\n");
    EXPECT_EQ(client->Ask("*OPC?"), "1");
    EXPECT_EQ(client->Ask("SCAN:STAT?"), "DONE,1,400,400,1");
    EXPECT_EQ(client->Ask("SYST:ERR?"), "0,\"No error\"");
    EXPECT_EQ(Exit(*client), 0);
}

// A pause does not end the acquisition: *OPC? waits on through it, while the waiting
// connection's later commands run (their answers after its own), so that it can resume the
// acquisition itself.
TEST_F(RemoteE2eTest, OperationCompleteWaitsThroughAPauseThatItsOwnConnectionResumes) {
    Start();
    auto client = Client();
    auto waiter = Client();
    client->Send("SETT:NP 400;INIT\n");
    ASSERT_EQ(Fields(client->Ask("SCAN:STAT?").value_or(""))[0], "RUNNING");
    waiter->Send("*OPC?\n");
    client->Send("SCAN:PAUS\n");
    ASSERT_EQ(Fields(client->Ask("SCAN:STAT?").value_or(""))[0], "PAUSED");
    waiter->Send("*OPC;SCAN:STAT?\n");
    EXPECT_FALSE(waiter->Line(300)) << "answered while paused";
    EXPECT_EQ(client->Ask("*ESR?"), "0");
    waiter->Send("SCAN:RES\n");
    EXPECT_EQ(waiter->Line(), "1");
    EXPECT_EQ(Fields(waiter->Line().value_or(""))[0], "PAUSED");  // ran during the pause
    EXPECT_EQ(waiter->Ask("SCAN:STAT?"), "DONE,1,400,400,1");
    EXPECT_EQ(waiter->Ask("*ESR?"), "1");  // *OPC's event, set at the end
    EXPECT_EQ(waiter->Ask("SYST:ERR?"), "0,\"No error\"");
    EXPECT_EQ(Exit(*client), 0);
}

TEST_F(RemoteE2eTest, WrongCommandsLeaveTheirErrorsAndTheConnectionGoesOn) {
    Start();
    auto client = Client();
    client->Send("SETT:NP 3;INIT;*WAI\n");
    EXPECT_EQ(client->Ask("SCAN:STAT?"), "DONE,1,3,3,1");
    struct Case {
        std::string line;
        std::string error;  // the start of the SYST:ERR? answer
    };
    const std::vector<Case> cases{
        {"INIT", "-221,\"Settings conflict; Must Reset Before Starting Scan\""},
        {"FOO:BAR 1", "-113,\"Undefined header; FOO:BAR\""},
        {"SETT:XY0 1", "-113,"},
        {"SCAN:COUN 0", "-222,"},
        {"SCAN:COUN many", "-104,"},
        {"CALC:SMO 7,LEFT", "-224,"},
        {"CALC:STAT? LEFT,3,2", "-222,"},
        {"MMEM:STOR:DATA \"../outside\"", "-257,\"File name error; \"\"../outside.530\"\": no"},
        {"MMEM:STOR:DATA \"c:..\\outside\"", "-257,"},
        {"MMEM:STOR:DATA \"/tmp/outside\"", "-257,"},
        {"MMEM:LOAD:DATA \"nothere\"", "-256,"},
        {"SCAN:COUN 2\x01", "-101,"},
        {"MMEM:LOAD:DATA \"open", "-102,"},
    };
    for (const Case& c : cases) {
        client->Send(c.line + "\n");
        EXPECT_EQ(client->Ask("SYST:ERR?").value_or("").rfind(c.error, 0), 0u) << c.line;
        EXPECT_EQ(client->Ask("SYST:ERR?"), "0,\"No error\"") << c.line;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.Path().parent_path() / "outside.530"));
    EXPECT_EQ(client->Ask("SCAN:COUN?"), "1");
    EXPECT_EQ(Exit(*client), 0);
}

TEST_F(RemoteE2eTest, AStreamReceivesEveryPointInOrderAnotherClientsSettingsAndTheEnd) {
    Start();
    auto stream = Client();
    auto client = Client();
    // Past start-up, whose greeting of the counter a stream would hear of: a change waits for it.
    ASSERT_EQ(client->Ask("SCAN:COUN 1;*OPC?"), "1");
    stream->Send("SYST:STRE ON\n");
    ASSERT_EQ(client->Ask("*OPC?"), "1");  // the stream is one before the start is served
    client->Send("SETT:NP 6;SCAN:COUN 2;INIT\n");
    EXPECT_EQ(stream->Line(), "{\"event\":\"setting\",\"name\":\"NP\",\"value\":6}");
    EXPECT_EQ(stream->Line(), "{\"event\":\"start\",\"scans\":2,\"points\":6}");
    for (int scan = 1; scan <= 2; ++scan) {
        for (int point = 1; point <= 6; ++point) {
            const std::string line = stream->Line().value_or("");
            EXPECT_EQ(line.rfind("{\"scan\":" + std::to_string(scan) +
                                     ",\"point\":" + std::to_string(point) + ",\"a\":",
                                 0),
                      0u)
                << line;
        }
        EXPECT_EQ(stream->Line(), "{\"event\":\"scan_end\",\"scan\":" + std::to_string(scan) +
                                      ",\"last\":" + (scan == 2 ? "true" : "false") + "}");
    }
    EXPECT_EQ(client->Ask("*OPC?"), "1");
    EXPECT_EQ(Exit(*client), 0);
    EXPECT_EQ(stream->Line(), "{\"event\":\"exit\"}");
    EXPECT_FALSE(stream->Line());  // and then the connection is closed
}

// A service without a key script ends on SIGTERM or SIGINT as a confirmed quit does, its
// streams told.
TEST_F(RemoteE2eTest, AServiceEndsOnATerminationSignalWithStatusZero) {
    for (const int signal : {SIGTERM, SIGINT}) {
        Start();
        auto stream = Client();
        auto client = Client();
        // Past start-up, whose greeting of the counter a stream would hear of.
        ASSERT_EQ(client->Ask("SCAN:COUN 1;*OPC?"), "1");
        stream->Send("SYST:STRE ON\n");
        ASSERT_EQ(client->Ask("*OPC?"), "1");
        program_->Signal(signal);
        EXPECT_EQ(program_->Wait(), 0) << signal;
        EXPECT_EQ(stream->Line(), "{\"event\":\"exit\"}") << signal;
    }
}

TEST_F(RemoteE2eTest, ChangesAreRefusedWhileTheKeyboardHasADialogOpenAndQueriesAnswered) {
    // The Disk menu opened by the key script stays open for a minute.
    dir_.Write("keys.txt", "F4\nwait 1100\nEsc\n");
    Start({"--keys", "keys.txt"});
    auto client = Client();
    std::string error;
    // The first commands may come before the key: until the menu is open they are accepted.
    for (int tries = 0; tries < 200 && error.rfind("-221", 0) != 0; ++tries) {
        client->Send("SCAN:COUN 3\n");
        error = client->Ask("SYST:ERR?").value_or("");
    }
    EXPECT_EQ(error, "-221,\"Settings conflict; the keyboard has the Disk menu open\"");
    EXPECT_EQ(client->Ask("*IDN?").value_or("").rfind("QL785 Developers,QL785,", 0), 0u);
    EXPECT_EQ(client->Ask("SCAN:STAT?"), "IDLE,1,1,100,1");
}

TEST_F(RemoteE2eTest, ConnectionLimitsKeepTheProgramServing) {
    Start();
    std::vector<std::unique_ptr<RemoteClient>> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(Client());
        ASSERT_EQ(clients.back()->Ask("SCAN:COUN?"), "1") << i;
    }
    RemoteClient ninth(program_->Port());
    EXPECT_EQ(ninth.Line(), "-221,\"Settings conflict; too many connections, at most 8\"");
    EXPECT_TRUE(ninth.ReadToEnd());
    clients.pop_back();

    // A line of more than 64 KiB: its error, then the connection is closed.
    auto talker = Client();
    talker->Send(std::string(70000, 'A'));
    const std::string overrun = talker->Line().value_or("(none)");
    EXPECT_EQ(overrun.rfind("-363,\"Input buffer overrun", 0), 0u) << overrun;
    EXPECT_TRUE(talker->ReadToEnd());

    // A client that asks and never reads is dropped once 4 MiB wait for it, while the scan
    // another client started runs to its end.
    auto sleeper = Client();
    auto driver = clients.front().get();
    driver->Send("SETT:NP 100;INIT\n");
    constexpr size_t kAsks = 40000;
    std::string asks;
    for (size_t i = 0; i < kAsks; ++i) {
        asks += "SETT:ALL?;TRAC:DATA? X;TRAC:DATA? A;TRAC:DATA? B\n";
    }
    sleeper->Send(asks);  // refused part of the way once the connection is dropped
    EXPECT_EQ(driver->Ask("*OPC?"), "1");
    EXPECT_EQ(driver->Ask("SCAN:STAT?"), "DONE,1,100,100,1");
    const std::optional<size_t> received = sleeper->ReadToEnd();
    ASSERT_TRUE(received) << "the connection stayed open";
    // The answers to every ask would be over 400 bytes each (SETT:ALL? alone).
    EXPECT_LT(*received, kAsks * 400);
    EXPECT_EQ(Exit(*driver), 0);
}

}  // namespace

#endif
