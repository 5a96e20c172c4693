// The serial transport over a pseudo-terminal pair: the test plays the counter on the master side.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "frame/state/program_end.h"
#include "link/probe/probe.h"
#include "link/transport/serial_ports.h"
#include "link/transport/serial_transport.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Long enough for a pty to pass a few characters on a loaded machine, short enough that the
// time-out cases stay quick.
constexpr milliseconds kTestBudget{200};
// Limit for the test's own waits, ten times the transport's budget, so a slow machine does not
// fail a test while missing bytes still end it.
constexpr int kWaitMillis = 2000;

// The test holds both ends of the line: it writes and reads as the counter on master_, and keeps
// slave_ to watch the program's end. The transport opens the same slave by name and has a
// descriptor of its own, so closing slave_ does not close the transport's.
class SerialTransportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int slave = -1;
        ASSERT_EQ(openpty(&master_, &slave, nullptr, nullptr, nullptr), 0);
        const std::string path = ttyname(slave);
        transport_ = SerialOpen(path, kTestBudget).opened;
        slave_ = slave;
        // A known filler shows which positions a reply wrote and which it left alone.
        reply_.text.fill('x');
    }
    void TearDown() override {
        CloseMaster();
        close(slave_);
    }

    // Setting the descriptor to -1 lets a test hang up early and TearDown call this again; a
    // second close of the same number could hit a descriptor opened since.
    void CloseMaster() {
        if (master_ >= 0) {
            close(master_);
            master_ = -1;
        }
    }

    // The count is checked because a partial write would leave half a reply on the line. An empty
    // text writes nothing and passes.
    void CounterWrites(const std::string& text) {
        ASSERT_EQ(write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Everything on the line until `count` characters arrived or nothing more comes.
    std::string CounterReads(size_t count) {
        std::string text;
        while (text.size() < count) {
            pollfd ready{master_, POLLIN, 0};
            // A time-out ends the loop with what has come so far, so a missing character shows up
            // as a short text in the caller's comparison instead of hanging the test.
            if (poll(&ready, 1, kWaitMillis) != 1) {
                break;
            }
            char buffer[64];
            // One read takes up to 64 bytes, so the result can be longer than `count`: a surplus
            // character that came along is kept and fails the comparison.
            const ssize_t got = read(master_, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            text.append(buffer, static_cast<size_t>(got));
        }
        return text;
    }

    // Returns once what the counter wrote has reached the program's end of the line (the test
    // keeps a descriptor of its own there, to look without taking anything).
    void WaitUntilWaiting() {
        // Polling leaves the bytes in place. Both slave descriptors share one input queue, so a
        // read here would take them away from the transport.
        pollfd ready{slave_, POLLIN, 0};
        ASSERT_EQ(poll(&ready, 1, kWaitMillis), 1);
    }

    // Sends the pieces and reads one reply while the counter, on a thread of its own, waits for
    // `heard.size()` characters and then answers; the characters it heard go into `heard`.
    LinkResult Exchange(const std::vector<std::string>& pieces, std::string& heard,
                        const std::string& answer) {
        // The counter needs its own thread because Receive blocks until the answer comes.
        // `expected` is copied when the lambda is made, before the thread overwrites `heard`,
        // whose length is the number of characters to wait for.
        std::thread counter([&, expected = heard.size()] {
            heard = CounterReads(expected);
            CounterWrites(answer);
        });
        LinkResult result = LinkResult::Ok;
        for (const std::string& piece : pieces) {
            // A loss is remembered but the exchange goes on, so the read is still tried and the
            // counter's thread still gets to its end.
            if (transport_->Send(piece) == LinkResult::Lost) {
                result = LinkResult::Lost;
            }
        }
        if (transport_->Receive(reply_) == LinkResult::Lost) {
            result = LinkResult::Lost;
        }
        // `heard` belongs to the counter's thread until this join. It cannot hang on a silent
        // line, as CounterReads gives up after kWaitMillis, and a std::thread destroyed without a
        // join would end the program.
        counter.join();
        return result;
    }

    // There is no range check: from + count must stay within the buffer. The furthest use here is
    // 15 + 112 = 127.
    std::string Reply(size_t from, size_t count) const {
        return std::string(reply_.text.data() + from, count);
    }

    int master_ = -1;
    int slave_ = -1;
    std::unique_ptr<SerialTransport> transport_;
    ReplyBuffer reply_;
};

struct SendCase {
    std::vector<std::string> pieces;
    std::string onTheLine;
};

// Blanks are dropped inside a piece and across pieces: "QA" and "   5\r" arrive as "QA5\r". A
// piece of nothing but blanks puts nothing on the line and still counts as Ok.
TEST_F(SerialTransportTest, SendsThePiecesWithoutTheirBlanks) {
    const std::vector<SendCase> cases{
        {{"QA", "   5\r"}, "QA5\r"},
        {{"NE0;CS\r"}, "NE0;CS\r"},
        {{"CI1", ",   2\r", "CI1", "\r"}, "CI1,2\rCI1\r"},
        {{"    ", "CM\r"}, "CM\r"},
    };
    for (const SendCase& c : cases) {
        for (const std::string& piece : c.pieces) {
            EXPECT_EQ(transport_->Send(piece), LinkResult::Ok);
        }
        EXPECT_EQ(CounterReads(c.onTheLine.size()), c.onTheLine) << c.pieces.front();
    }
}

// The 12 digits are padded with 3 blanks to 15 positions; the carriage return ends the reply and
// is not stored. From position 15 on the filler must be untouched.
TEST_F(SerialTransportTest, AReplyFillsFifteenPositionsAndLeavesTheRest) {
    CounterWrites("123456789012\r");
    ASSERT_EQ(transport_->Receive(reply_), LinkResult::Ok);
    EXPECT_EQ(Reply(0, 15), "123456789012   ");
    EXPECT_EQ(Reply(15, 112), std::string(112, 'x'));
}

TEST_F(SerialTransportTest, AShortReplyIsFollowedByBlanks) {
    CounterWrites("-1\r");
    ASSERT_EQ(transport_->Receive(reply_), LinkResult::Ok);
    EXPECT_EQ(Reply(0, 16), "-1             x");
}

// Of the 26 letters the first 15, A to O, are kept, and P to Z are read and dropped up to the
// carriage return. Left on the line, they would be taken for the next reply in place of the 7.
TEST_F(SerialTransportTest, AnOverlongReplyIsCutAndItsExcessDropped) {
    CounterWrites("ABCDEFGHIJKLMNOPQRSTUVWXYZ\r7\r");
    ASSERT_EQ(transport_->Receive(reply_), LinkResult::Ok);
    EXPECT_EQ(Reply(0, 15), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(Reply(15, 112), std::string(112, 'x'));
    // The excess went with its reply; the next read is the next reply.
    ASSERT_EQ(transport_->Receive(reply_), LinkResult::Ok);
    EXPECT_EQ(Reply(0, 16), "7              x");
}

// Silence and a reply without its carriage return end alike. The lower bound on the time shows
// that the transport waited out its budget and did not give up at the first empty look.
TEST_F(SerialTransportTest, AReplyThatDoesNotEndInTimeIsALostLink) {
    for (const std::string counterSays : {"", "12"}) {
        CounterWrites(counterSays);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(transport_->Receive(reply_), LinkResult::Lost) << counterSays;
        EXPECT_GE(std::chrono::steady_clock::now() - start, kTestBudget) << counterSays;
    }
}

struct StrayCase {
    std::string stray;  // on the line before the command
    std::vector<std::string> pieces;
    std::string onTheLine;
    std::string answer;
};

TEST_F(SerialTransportTest, BytesWaitingBeforeACommandLineLeavesAreDroppedNotReadAsItsAnswer) {
    const std::vector<StrayCase> cases{
        {"\n", {"NP\r"}, "NP\r", "100\r"},  // a line feed with no reply before it
        {"55\r", {"CM", "\r"}, "CM\r", "3\r"},
        {"1\r-1\r", {"QA", "   5"}, "QA5", "7\r"},   // the command leaves with the read
        {"12", {"QB", "  12\r"}, "QB12\r", "-1\r"},  // half a line
    };
    for (const StrayCase& c : cases) {
        CounterWrites(c.stray);
        // Without this wait the stray bytes could arrive after the transport had dropped what was
        // there, and would then be read as the answer.
        WaitUntilWaiting();
        // Only the length matters going in: it tells the counter how many characters make up the
        // command.
        std::string heard(c.onTheLine.size(), '?');
        ASSERT_EQ(Exchange(c.pieces, heard, c.answer), LinkResult::Ok) << c.onTheLine;
        EXPECT_EQ(heard, c.onTheLine);
        // The answer's carriage return is cut off and a blank expected in its place: "100\r" is
        // compared as "100 ", which also shows that no stray byte got in front of it.
        EXPECT_EQ(Reply(0, c.answer.size()), c.answer.substr(0, c.answer.size() - 1) + " ")
            << c.onTheLine;
        // The dropped bytes are handed over unchanged, control characters included, and taking
        // them empties the store.
        EXPECT_EQ(transport_->TakeStrayBytes(), c.stray) << c.onTheLine;
        EXPECT_EQ(transport_->TakeStrayBytes(), "") << "taken once";
    }
}

// The counterpart of the stray cases: these bytes came after the command had left, so Receive must
// not clear the line before it reads. Otherwise a quick counter's answer would be lost.
TEST_F(SerialTransportTest, AReplyAlreadyWaitingWhenTheReadStartsIsTheCommandsOwn) {
    ASSERT_EQ(transport_->Send("CM\r"), LinkResult::Ok);
    ASSERT_EQ(CounterReads(3), "CM\r");
    CounterWrites("3\r");
    WaitUntilWaiting();
    ASSERT_EQ(transport_->Receive(reply_), LinkResult::Ok);
    EXPECT_EQ(Reply(0, 2), "3 ");
    EXPECT_EQ(transport_->TakeStrayBytes(), "");
}

TEST_F(SerialTransportTest, ALineFeedAfterAReplysCarriageReturnGoesWithThatReply) {
    // All at once, as a CR LF peer answers a burst of queries.
    CounterWrites("12\r\n34\r\n-1\r\n");
    for (const std::string expected : {"12 ", "34 ", "-1 "}) {
        ASSERT_EQ(transport_->Receive(reply_), LinkResult::Ok);
        EXPECT_EQ(Reply(0, 3), expected);
    }
    // Still waiting when the next command leaves: not a stray byte.
    std::string heard = "CM\r";
    ASSERT_EQ(Exchange({"CM\r"}, heard, "5\r\n"), LinkResult::Ok);
    // Receive returned at the carriage return, so the line feed after the 5 is still to be taken.
    // Waiting for it makes sure it is there when the next command leaves, the case where it could
    // be mistaken for a stray byte.
    WaitUntilWaiting();
    ASSERT_EQ(Exchange({"CM\r"}, heard, "6\r"), LinkResult::Ok);
    EXPECT_EQ(Reply(0, 2), "6 ");
    EXPECT_EQ(transport_->TakeStrayBytes(), "");
    // Arriving only with the next reply.
    ASSERT_EQ(Exchange({"CM\r"}, heard, "\n7\r"), LinkResult::Ok);
    EXPECT_EQ(Reply(0, 2), "7 ");
}

// With the master closed the slave is hung up, and both directions have to report it as a lost
// link. TearDown's own CloseMaster then finds -1 and does nothing.
TEST_F(SerialTransportTest, AHungUpLineIsALostLink) {
    CloseMaster();
    EXPECT_EQ(transport_->Receive(reply_), LinkResult::Lost);
    EXPECT_EQ(transport_->Send("CM\r"), LinkResult::Lost);
}

// The two devices fail at different steps: the first cannot be opened at all, while /dev/null
// opens but refuses the terminal settings. The second line is compared with a fresh listing, so
// the test does not depend on the ports of the machine it runs on.
TEST(SerialOpen, ADeviceThatCannotServeFailsNamingItAndTheError) {
    struct Case {
        std::string device;
        std::string error;
    };
    const std::vector<Case> cases{
        {"/dev/ql785-no-such-port", "No such file or directory"},
        {"/dev/null", "Inappropriate ioctl for device"},
    };
    for (const Case& c : cases) {
        const OpenResult<SerialTransport> opened = SerialOpen(c.device);
        EXPECT_EQ(opened.opened, nullptr);
        EXPECT_EQ(opened.failure.kind, OpenFailureKind::Unavailable);
        const std::vector<std::string>& lines = opened.failure.lines;
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "Cannot open the serial port " + c.device + ": " + c.error);
        EXPECT_EQ(lines[1], SerialPortsLine(ListSerialPorts()));
    }
}

// A device chosen on the command line wins over the link kind. Without one, the kinds 0 and 7 get
// the second port just as kLinkSerial2 does, so an odd value in the settings still yields a
// device.
TEST(SerialDevice, TheLinkKindPicksThePortAndTheCommandLineItsDevice) {
    struct Case {
        int16_t linkKind;
        std::optional<std::string> chosen;
        std::string device;
    };
    const std::vector<Case> cases{
        {kLinkSerial1, std::nullopt, "/dev/ttyS0"},
        {kLinkSerial2, std::nullopt, "/dev/ttyS1"},
        {0, std::nullopt, "/dev/ttyS1"},
        {7, std::nullopt, "/dev/ttyS1"},
        {kLinkSerial1, "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {kLinkSerial2, "/dev/serial/by-id/usb-x", "/dev/serial/by-id/usb-x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SerialDevice(c.linkKind, c.chosen), c.device) << c.linkKind;
    }
}

// A small copy of the kernel's tty class and device links.
// A tree of its own for each test, as tests run side by side.
class SerialPortsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        roots_ = {root_ / "class", root_ / "by-id", root_ / "dev"};
        fs::create_directories(roots_.byId);
        fs::create_directories(roots_.dev);
    }

    // An empty uartType leaves the type file out altogether, which is not the same as a type of
    // "0". The device node is an ordinary file, enough for a listing that goes by names and links.
    void Tty(const std::string& name, const std::string& uartType = "") {
        fs::create_directories(roots_.ttyClass / name / "device");
        if (!uartType.empty()) {
            std::ofstream(roots_.ttyClass / name / "type") << uartType << '\n';
        }
        std::ofstream(roots_.dev / name).put('\n');
    }
    // A USB adapter: the tty's device is a port two levels below the USB device.
    void UsbTty(const std::string& name, const std::string& product, const std::string& byId) {
        const fs::path usb = root_ / "devices" / "1-1";
        const fs::path port = usb / "1-1:1.0" / name;
        fs::create_directories(port);
        std::ofstream(usb / "product") << product << '\n';
        fs::create_directories(roots_.ttyClass / name);
        // The link has to be followed to find the product name: it leads to 1-1/1-1:1.0/ttyUSB0,
        // and the product file lies two levels above that, in 1-1.
        fs::create_directory_symlink(port, roots_.ttyClass / name / "device");
        std::ofstream(roots_.dev / name).put('\n');
        fs::create_symlink(roots_.dev / name, roots_.byId / byId);
    }

    ScratchDir scratch_{testing::UnitTest::GetInstance()->current_test_info()->name()};
    fs::path root_ = scratch_.Path();
    SerialPortRoots roots_;
};

// Two of the four ttys are left out: ttyS1 for its type 0 and tty1 for having no device. ttyUSB0
// has no type file and is still listed, so a missing type must not count as 0. Its description
// joins the product name and the by-id link, a name that stays the same when the adapter gets
// another number.
TEST_F(SerialPortsTest, ListsPortsWithHardwareAndDescribesUsbAdapters) {
    Tty("ttyS0", "4");
    Tty("ttyS1", "0");                                 // registered, but no UART answered
    fs::create_directories(roots_.ttyClass / "tty1");  // a console, no device
    UsbTty("ttyUSB0", "FT232R USB UART", "usb-FTDI_FT232R_A1-if00-port0");

    const std::vector<SerialPortInfo> ports = ListSerialPorts(roots_);

    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].device, (roots_.dev / "ttyS0").string());
    EXPECT_EQ(ports[0].description, "");
    EXPECT_EQ(ports[1].device, (roots_.dev / "ttyUSB0").string());
    EXPECT_EQ(ports[1].description,
              "FT232R USB UART, " + (roots_.byId / "usb-FTDI_FT232R_A1-if00-port0").string());
}

// Without devices named, the probe takes every port, by the name that stays the same when an
// adapter goes into another socket; devices named twice are probed once.
TEST_F(SerialPortsTest, TheProbeTakesEachPortByItsStableNameOrTheDevicesNamed) {
    Tty("ttyS0", "4");
    UsbTty("ttyUSB0", "FT232R USB UART", "usb-FTDI_FT232R_A1-if00-port0");
    EXPECT_EQ(DevicesToProbe({}, roots_),
              (std::vector<std::string>{(roots_.dev / "ttyS0").string(),
                                        (roots_.byId / "usb-FTDI_FT232R_A1-if00-port0").string()}));
    EXPECT_EQ(DevicesToProbe({"/dev/ttyACM0", "tcp:lab:4001", "/dev/ttyACM0"}, roots_),
              (std::vector<std::string>{"/dev/ttyACM0", "tcp:lab:4001"}));
}

TEST(SerialPortsLine, NamesEachPortWithItsDescriptionOrSaysThereAreNone) {
    EXPECT_EQ(SerialPortsLine({}), "No serial ports were found on this computer.");
    EXPECT_EQ(SerialPortsLine({{"/dev/ttyS0", "", ""}, {"/dev/ttyUSB0", "FT232R USB UART", ""}}),
              "Serial ports here (choose one with --serial-port DEVICE): /dev/ttyS0, "
              "/dev/ttyUSB0 (FT232R USB UART)");
}

}  // namespace
