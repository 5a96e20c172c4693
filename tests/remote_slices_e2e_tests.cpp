// Remote work in slices against the simulated counter with the timing of a real wire, on its
// pseudo-terminal and over TCP: one client's line of a thousand pictures is answered while the
// scan goes on whole, the other clients are answered and the keys are taken.

#include <gtest/gtest.h>

#ifdef QL530_SIM_BINARY

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/remote_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sim_process.h"

namespace {

constexpr int kPictures = 1000;
constexpr int kPoints = 400;
// A script key every 3 ticks; the loop that takes them must not be held for longer than this.
constexpr int kKeyGap = 3;
constexpr int kLongestKeyGap = 12;  // ticks, about two thirds of a second

// Reads `count` definite-length blocks, each followed by one separator byte; how many came whole.
int ReadBlocks(RemoteClient& client, int count) {
    for (int i = 0; i < count; ++i) {
        const std::optional<std::string> head = client.Bytes(2);
        if (!head || (*head)[0] != '#' || (*head)[1] < '1' || (*head)[1] > '9') {
            return i;
        }
        const std::optional<std::string> length =
            client.Bytes(static_cast<size_t>((*head)[1] - '0'));
        if (!length || !client.Bytes(std::stoul(*length)) || !client.Bytes(1)) {
            return i;
        }
    }
    return count;
}

// The ticks at which the event log says the script's keys were handed to the program.
std::vector<long> KeyTicks(const std::string& log) {
    std::istringstream in(log);
    std::vector<long> ticks;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        long tick = 0;
        std::string kind;
        if (words >> tick >> kind && kind == "key") {
            ticks.push_back(tick);
        }
    }
    return ticks;
}

struct LinkForm {
    const char* name;
    std::vector<std::string> simOptions;
};

TEST(RemoteSlices, ALineOfAThousandPicturesLeavesTheScanWholeTheClientsAndTheKeysServed) {
    for (const LinkForm& form : {LinkForm{"pty", {}}, LinkForm{"tcp", {"--tcp", "0"}}}) {
        SCOPED_TRACE(form.name);
        std::vector<std::string> simArgs{"--seed", "5", "--setup", "CP2,1E4;DT0", "--wire-timing"};
        simArgs.insert(simArgs.end(), form.simOptions.begin(), form.simOptions.end());
        SimProcess sim(simArgs);
        ASSERT_FALSE(sim.Path().empty());
        ScratchDir dir(std::string("remote-slices-") + form.name);
        dir.WriteConfig(1);
        std::string keys;
        for (int i = 0; i < 1500; ++i) {
            keys += "wait " + std::to_string(kKeyGap) + "\nz\n";
        }
        dir.Write("keys.txt", keys + "wait 100000\n");
        ListeningProgram program(
            dir.Path(), {"--serial-port", sim.Path(), "--real-time", "--keys", "keys.txt"});
        ASSERT_NE(program.Port(), 0) << program.ErrorOutput();
        RemoteClient stream(program.Port());
        RemoteClient control(program.Port());
        RemoteClient flood(program.Port());
        stream.Send("SYST:STRE ON\n");
        ASSERT_EQ(control.Ask("*OPC?"), "1");
        control.Send("SETT:NP " + std::to_string(kPoints) + ";INIT\n");

        int points = 0;
        const auto nextPoint = [&stream, &points] {
            for (std::optional<std::string> line; (line = stream.Line());) {
                if (line->rfind("{\"scan\":", 0) == 0) {
                    ++points;
                    return true;
                }
            }
            return false;
        };
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(nextPoint()) << "the scan did not begin";
        }
        std::string line;
        for (int i = 0; i < kPictures; ++i) {
            line += i == 0 ? "HCOP:DATA?" : ";HCOP:DATA?";
        }
        ASSERT_TRUE(flood.Send(line + "\n"));
        std::atomic<bool> pictured{false};
        int pictures = 0;
        std::thread reader([&] {
            pictures = ReadBlocks(flood, kPictures);
            pictured = true;
        });
        // While the pictures go out, the scan goes on and another client is answered.
        const int pointsBefore = points;
        int answers = 0;
        while (!pictured && points < kPoints) {
            if (!nextPoint()) {
                break;
            }
            if (control.Ask("SCAN:STAT?").value_or("").rfind("RUNNING,1,", 0) == 0) {
                ++answers;
            }
        }
        const int pointsDuring = points - pointsBefore;
        reader.join();
        EXPECT_EQ(pictures, kPictures);
        EXPECT_GT(pointsDuring, 0) << "no point came while the pictures went out";
        EXPECT_GT(answers, 0) << "the other client was not answered while the pictures went out";
        while (points < kPoints && nextPoint()) {
        }
        EXPECT_EQ(points, kPoints);
        EXPECT_EQ(control.Ask("*OPC?"), "1");
        EXPECT_EQ(control.Ask("SCAN:STAT?"),
                  "DONE,1," + std::to_string(kPoints) + "," + std::to_string(kPoints) + ",1");
        control.Send("SYST:EXIT\n");
        EXPECT_EQ(program.Wait(), 0) << program.ErrorOutput();

        std::ifstream log(dir.Path() / "events.log");
        const std::vector<long> ticks =
            KeyTicks(std::string(std::istreambuf_iterator<char>(log), {}));
        ASSERT_GT(ticks.size(), 20u);
        for (size_t i = 1; i < ticks.size(); ++i) {
            EXPECT_LE(ticks[i] - ticks[i - 1], kLongestKeyGap) << "key " << i;
        }
    }
}

}  // namespace

#endif
