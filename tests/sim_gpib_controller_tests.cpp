// The simulated USB-GPIB controller in front of the simulated counter: its commands, escaped
// data, reads with a terminator, read time-outs and an address where no device is.

#include "sim/gpib_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/counter.h"
#include "sim/sim_clock.h"

namespace {

constexpr char kSetUp[] = "++mode 1\n++addr 8\n++auto 0\n++eos 3\n";
constexpr int64_t kMillis = 1000;

class SimGpibControllerTest : public ::testing::Test {
  protected:
    // The host's bytes as the session hands them over: one line at a time.
    void Host(std::string_view bytes) {
        while (!bytes.empty()) {
            const size_t length = controller_.LineLength(bytes).value_or(bytes.size());
            if (std::optional<std::string> line =
                    controller_.Receive(clock_.NowMicros(), bytes.substr(0, length))) {
                lines_.push_back(*line);
            }
            bytes.remove_prefix(length);
        }
    }
    std::string Output() { return controller_.TakeOutput(); }
    void Pass(int64_t micros) {
        clock_.AdvanceMicros(micros);
        controller_.Tick(clock_.NowMicros());
    }

    ManualSimClock clock_;
    SimulatedCounter counter_{clock_, 1};
    SimGpibController controller_{counter_, 8};
    std::vector<std::string> lines_;
};

struct ExchangeCase {
    const char* what;
    std::string host;
    std::string answered;
};

TEST_F(SimGpibControllerTest, CarriesOutCommandsAndEscapedData) {
    const std::vector<ExchangeCase> cases{
        {"setting queries", "++mode\n++addr\n++eoi\n++read_tmo_ms\n", "1\r\n8\r\n1\r\n500\r\n"},
        {"the version, interface clear", "++ver\n++ifc\n",
         std::string(kSimControllerVersion) + "\r\n"},
        {"escaped '+' and CR reach the counter; a read up to CR",
         "NP \x1b+12\x1b\r\nNP\x1b\r\n++read 13\n", "12\r"},
        {"data end at an unescaped CR or LF, empty lines are passed over",
         "NP 9\x1b\r\r\n\nNP\x1b\r\r++read\n", "9\r"},
        {"a read stops after its terminator and the next goes on",
         "NP 100\x1b\rNP\x1b\r\n++read 48\n++read eoi\n",
         "10"
         "0\r"},
        {"unknown commands and arguments out of range",
         "++wait\n++addr 31\n++mode x\n++read 256\n++ifc 1\n++ver 2\n",
         "Unrecognized command\r\nUnrecognized command\r\nUnrecognized command\r\n"
         "Unrecognized command\r\nUnrecognized command\r\nUnrecognized command\r\n"},
        {"++eos 1 appends a carriage return", "++eos 1\nNP 33\nNP\n++read 13\n++eos 3\n", "33\r"},
        {"++auto 1 reads after each data line", "++auto 1\nCM\x1b\r\n++auto 0\n", "0\r"},
    };
    Host(kSetUp);
    for (const ExchangeCase& c : cases) {
        Host(c.host);
        EXPECT_EQ(Output(), c.answered) << c.what;
    }
}

TEST_F(SimGpibControllerTest, StartsInDeviceModeAppendingCarriageReturnAndLineFeed) {
    Host("NP 7\x1b\r\nNP\x1b\r\n++read 13\n");
    Pass(1000 * kMillis);
    EXPECT_EQ(Output(), "") << "device mode neither writes nor reads";
    Host("++mode 1\n++addr 8\n++auto 0\nNP\n++read 13\n");
    EXPECT_EQ(Output(), "100\r") << "the counter kept its own 100 points";
    // CR LF appended to "QA" makes it a query of no point, and its point number a line of its
    // own: the answer is -1, not the count of point 1 (0 before the scan).
    Host("QA\n   1\x1b\r\n++read 13\n");
    EXPECT_EQ(Output(), "-1\r");
}

TEST_F(SimGpibControllerTest, AReadOfASilentDeviceHoldsLaterLinesUntilItsTimeOut) {
    Host(kSetUp);
    Host("++read_tmo_ms 200\n++read 13\n++ver\n");
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(controller_.NextWake(), 200 * kMillis);
    Pass(199 * kMillis);
    EXPECT_EQ(Output(), "");
    Pass(1 * kMillis);
    EXPECT_EQ(Output(), std::string(kSimControllerVersion) + "\r\n");
    EXPECT_EQ(controller_.NextWake(), std::nullopt);
}

TEST_F(SimGpibControllerTest, NoDeviceAnswersAtAnotherAddress) {
    Host(kSetUp);
    Host("++addr 9\nNP 5\x1b\r\n++read 13\n");
    Pass(500 * kMillis);
    EXPECT_EQ(Output(), "");
    Host("++addr 8\nNP\x1b\r\n++read 13\n");
    EXPECT_EQ(Output(), "100\r") << "the data for address 9 did not reach the counter";
}

// Lines that wait behind a time-out are carried out at its end, however late the tick: a
// second silent read then ends one time-out after the first.
TEST_F(SimGpibControllerTest, WaitingLinesRunWhenTheTimeOutEnds) {
    Host(kSetUp);
    Host("++read 13\n++read 13\n++ver\n");
    Pass(600 * kMillis);
    EXPECT_EQ(controller_.NextWake(), 1000 * kMillis);
    Pass(400 * kMillis);
    EXPECT_EQ(Output(), std::string(kSimControllerVersion) + "\r\n");
    EXPECT_EQ(controller_.NextWake(), std::nullopt);
}

TEST_F(SimGpibControllerTest, ReturnsEachLineAsTheHostSentItForTheLog) {
    Host("++mode 1\nCM\x1b\r");
    EXPECT_EQ(lines_, (std::vector<std::string>{"++mode 1"}));
    Host("\n\r\n");
    EXPECT_EQ(lines_, (std::vector<std::string>{"++mode 1", "CM\x1b\r"}));
    EXPECT_EQ(controller_.LineLength("ab\x1b\ncd\nef"), 7u);
    EXPECT_EQ(controller_.LineLength("ab\x1b\n"), std::nullopt);
    EXPECT_EQ(controller_.LineLength("\x1b\x1b\x1b\rX"), std::nullopt) << "ESC ESC is a plain ESC";
    EXPECT_EQ(controller_.LineLength("\x1b\x1b\rX"), 3u);
}

}  // namespace
