// The GPIB links through a USB-GPIB controller: the transports against ql530-sim
// --gpib-controller on its pseudo-terminal or against a controller the test plays, and the
// program's options for them.

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "frame/entry/options.h"
#include "link/command_channel.h"
#include "link/open_link.h"
#include "link/transport/card_transport.h"
#include "link/transport/gpib_controller_card.h"
#include "link/transport/gpib_controller_link.h"
#include "link/transport/gpib_controller_transport.h"
#include "link/transport/serial_ports.h"
#include "link/transport/sim_gpib.h"
#include "settings/records/command_tables.h"
#include "settings/settings_exchange.h"
#include "tests/support/fake_host.h"
#include "tests/support/program_run.h"
#include "tests/support/recording_gpib_device.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sim_process.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kTestBudget{200};
// What a loaded machine may add to a wait on top of the time-outs themselves.
constexpr milliseconds kSlack{2000};

std::string Escaped(std::string_view bytes) {
    return EscapeControllerData(bytes);
}

TEST(EscapeControllerData, PrecedesCrLfEscAndPlusWithAnEsc) {
    struct Case {
        std::string data;
        std::string escaped;
    };
    const std::vector<Case> cases{
        {"", ""},
        {"NE0;CS\r", "NE0;CS\x1b\r"},
        {"   5\r", "   5\x1b\r"},
        {",   .150E+01\r", ",   .150E\x1b+01\x1b\r"},
        {"\n\x1b+\r", "\x1b\n\x1b\x1b\x1b+\x1b\r"},
        {"++ver", "\x1b+\x1b+ver"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Escaped(c.data), c.escaped) << c.data;
    }
}

LinkConfig GpibLink(int16_t kind, int counterAddress) {
    LinkConfig link;
    link.linkKind = kind;
    link.counterListenAddress = static_cast<int16_t>(counterAddress + kListenAddressOffset);
    return link;
}

#ifdef QL530_SIM_BINARY

std::vector<std::string> LogLines(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // "    12.345678 < text": the time stamp is of no interest here.
        lines.push_back(line.substr(line.find(' ', line.find_first_not_of(' ')) + 1));
    }
    return lines;
}

// The simulated controller, logging the lines it receives and sends.
class GpibControllerTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(sim_.Path().empty()); }

    ScratchDir dir_{"gpib-controller"};
    std::filesystem::path log_ = dir_.Path() / "sim.log";
    SimProcess sim_{{"--gpib-controller", "--seed", "1", "--log", log_.string()}};
};

int RealCommandNumber(std::string_view mnemonic) {
    for (int number = 1; number <= kRealCommandCount; ++number) {
        if (RealCommandAt(number).mnemonic == mnemonic) {
            return number;
        }
    }
    ADD_FAILURE() << "no real command " << mnemonic;
    return 1;
}

// The lines the transport sends to open the controller with the counter at `address`.
std::vector<std::string> OpeningLines(int address, milliseconds budget) {
    return {"< \"++mode 1\"",
            "< \"++addr " + std::to_string(address) + "\"",
            "< \"++auto 0\"",
            "< \"++eos 3\"",
            "< \"++eoi 1\"",
            "< \"++read_tmo_ms " + std::to_string(budget.count()) + "\"",
            "< \"++ifc\"",
            "< \"++ver\"",
            "> ql530-sim GPIB controller 1.0",
            "< \"CM\\x1b\\x0d\"",
            "< \"++read 13\""};
}

// A real setting goes out as its mnemonic, the value with its exponent's '+' and its carriage
// return, the mnemonic again and a carriage return; the controller hands each piece to the
// counter as it was, and the counter's answer comes back to the program.
TEST_F(GpibControllerTest, SendsThePiecesEscapedAndReadsTheRepliesBack) {
    FakeHost host;
    Gfx gfx(DisplayKind::Colour720x348, host);
    Program p(gfx, host);
    p.link.linkKind = kLinkNationalInstruments;
    p.link.counterListenAddress = 8 + 32;
    LinkOptions options;
    options.gpibController = sim_.Path();
    OpenLink(p, options);
    ASSERT_NE(p.transport, nullptr);
    p.settings.dwellTime = 1.5f;
    SetRealSetting(p, RealCommandNumber("DT"));
    EXPECT_EQ(p.settings.dwellTime, 1.5f);
    EXPECT_EQ(host.beeps, 0) << "the counter's answer differs from the value sent";

    std::vector<std::string> expected = OpeningLines(8, kSerialReplyBudget);
    for (const char* line : {"> 0", "< \"DT\"", "< \"   .150E\\x1b+01\\x1b\\x0d\"", "< \"DT\"",
                             "< \"\\x1b\\x0d\"", "< \"++read 13\"", "> 1.5"}) {
        expected.push_back(line);
    }
    EXPECT_EQ(LogLines(log_), expected);
}

TEST_F(GpibControllerTest, AWrongAddressFailsNamingTheAddressAndTheDevice) {
    const auto start = steady_clock::now();
    const OpenResult<GpibControllerTransport> opened =
        GpibControllerOpen(sim_.Path(), 9, kTestBudget);
    EXPECT_LT(steady_clock::now() - start, 2 * kTestBudget + kSlack);
    ASSERT_EQ(opened.opened, nullptr);
    EXPECT_EQ(opened.failure.kind, OpenFailureKind::Unavailable);
    EXPECT_EQ(opened.failure.lines,
              std::vector<std::string>{"No device answers at GPIB address 9 of the controller on " +
                                       sim_.Path() +
                                       "; set the counter to that address, or give its own with "
                                       "--gpib-address N."});
    EXPECT_EQ(LogLines(log_), OpeningLines(9, kTestBudget));
}

// A counter with nothing to say leaves the reply blank, as a failed read of the board does.
TEST_F(GpibControllerTest, ACounterThatDoesNotTalkReadsAsBlanks) {
    std::unique_ptr<GpibControllerTransport> link =
        GpibControllerOpen(sim_.Path(), 8, kTestBudget).opened;
    ASSERT_NE(link, nullptr);
    ReplyBuffer reply;
    reply.text.fill('7');
    ASSERT_EQ(link->Receive(reply), LinkResult::Ok);
    EXPECT_EQ(std::string(reply.text.data(), 21), std::string(20, ' ') + "7");
    EXPECT_EQ(ReplyInteger16(reply, 10), 0);
    // The controller is still in step: the next query's answer is its own.
    ASSERT_EQ(link->Send("NP\r"), LinkResult::Ok);
    ASSERT_EQ(link->Receive(reply), LinkResult::Ok);
    EXPECT_EQ(std::string(reply.text.data(), 5), "100\r ");
}

// A controller that falls silent (stopped) or goes away (killed) is a lost link, found within
// the two budgets of the read and the one of the version asked for after it.
TEST_F(GpibControllerTest, AControllerThatStopsAnsweringIsALostLink) {
    for (int signal : {SIGSTOP, SIGKILL}) {
        SCOPED_TRACE(signal);
        SimProcess sim({"--gpib-controller"});
        ASSERT_FALSE(sim.Path().empty());
        std::unique_ptr<GpibControllerTransport> link =
            GpibControllerOpen(sim.Path(), 8, kTestBudget).opened;
        ASSERT_NE(link, nullptr);
        ReplyBuffer reply;
        ASSERT_EQ(link->Send("CM\r"), LinkResult::Ok);
        ASSERT_EQ(link->Receive(reply), LinkResult::Ok);
        if (signal == SIGSTOP) {
            sim.Signal(SIGSTOP);
        } else {
            sim.Stop(SIGKILL);
        }
        const auto start = steady_clock::now();
        EXPECT_EQ(link->Send("CM\r"), signal == SIGSTOP ? LinkResult::Ok : LinkResult::Lost);
        EXPECT_EQ(link->Receive(reply), LinkResult::Lost);
        EXPECT_LT(steady_clock::now() - start, 3 * kTestBudget + kSlack);
        if (signal == SIGSTOP) {
            EXPECT_GE(steady_clock::now() - start, 3 * kTestBudget);
            sim.Signal(SIGCONT);
        }
    }
}

// Link kinds 3 and 5: the bus reset is the controller's interface clear, the listen text's data
// a data line and the talk text's receive a read.
TEST_F(GpibControllerTest, CarriesOutTheCardsBusTexts) {
    OpenResult<Transport> opened =
        OpenGpibControllerLink(GpibLink(kLinkCardTms9914, 8), sim_.Path(), std::nullopt);
    ASSERT_NE(opened.opened, nullptr);
    Transport& card = *opened.opened;
    ASSERT_EQ(card.Send("NP 250\r"), LinkResult::Ok);
    ASSERT_EQ(card.Send("NP\r"), LinkResult::Ok);
    ReplyBuffer reply;
    reply.text.fill('x');
    ASSERT_EQ(card.Receive(reply), LinkResult::Ok);
    EXPECT_EQ(std::string(reply.text.data(), 41), "250\r" + std::string(36, ' ') + "x");

    std::vector<std::string> expected = OpeningLines(8, kSerialReplyBudget);
    expected.resize(expected.size() - 2);  // no query of the counter at the start
    for (const char* line : {"< \"++ifc\"", "< \"NP 250\\x1b\\x0d\"", "< \"NP\\x1b\\x0d\"",
                             "< \"++read 13\"", "> 250"}) {
        expected.push_back(line);
    }
    EXPECT_EQ(LogLines(log_), expected);
}

// On the card's links a talker that does not answer is a lost link, as a card status other than
// 0 is: here the counter is at another address than the texts name.
TEST_F(GpibControllerTest, OnTheCardsLinksASilentTalkerIsALostLink) {
    OpenResult<Transport> opened =
        OpenGpibControllerLink(GpibLink(kLinkCardNec7210, 8), sim_.Path(), 9, kTestBudget);
    ASSERT_NE(opened.opened, nullptr);
    EXPECT_EQ(opened.opened->Send("NP\r"), LinkResult::Ok) << "nothing tells of a lost write";
    ReplyBuffer reply;
    EXPECT_EQ(opened.opened->Receive(reply), LinkResult::Lost);
    EXPECT_EQ(LogLines(log_)[1], "< \"++addr 9\"");
}

using GpibControllerProgram = ProgramTest;

// Start-up, a scan of five points and quit, headless, through the controller: the program opens
// the controller, greets the counter and reads its settings, and the scan's queries and answers
// go through it in order.
TEST_F(GpibControllerProgram, StartsScansAndQuits) {
    const std::filesystem::path log = dir.Path() / "sim.log";
    SimProcess sim(
        {"--gpib-controller", "--seed", "2", "--setup", "NP5;CP2,1E4;DT0", "--log", log.string()});
    ASSERT_FALSE(sim.Path().empty());
    dir.WriteGpibConfig(kLinkNationalInstruments, 8);
    const ProgramRun run = RunProgram(dir, "F1\nEnter\nwait 40\nF7\nF1\n",
                                      "--real-time --gpib-controller " + sim.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "End of QL785 program\n");
    EXPECT_EQ(run.Beeps(), 2) << "the scan starts and runs to its end";

    const std::vector<std::string> lines = LogLines(log);
    std::vector<std::string> opening = OpeningLines(8, kSerialReplyBudget);
    for (const char* line :
         {"> 0", "< \"\\x1b\\x0d\\x1b\\x0d\"", "< \"sw0;se13\\x1b\\x0d\"", "< \"cr;ss\\x1b\\x0d\"",
          "< \"++read 13\"", "> 0", "< \"CM\"", "< \"\\x1b\\x0d\"", "< \"++read 13\""}) {
        opening.push_back(line);
    }
    ASSERT_GE(lines.size(), opening.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + opening.size()), opening);
    // The scan: started, then each point's queries with the point number and its carriage
    // return as one data line, until the fifth point's second count.
    const auto start = std::find(lines.begin(), lines.end(), "< \"NE0;CS\\x1b\\x0d\"");
    ASSERT_NE(start, lines.end());
    EXPECT_EQ(std::vector<std::string>(start + 1, start + 4),
              (std::vector<std::string>{"< \"QA\"", "< \"   1\\x1b\\x0d\"", "< \"++read 13\""}));
    EXPECT_NE(std::find(start, lines.end(), "< \"   5\\x1b\\x0d\""), lines.end());
    EXPECT_EQ(std::count(start, lines.end(), "< \"QB\""), 5);
}

TEST_F(GpibControllerProgram, TheCardsLinkStartsAndQuitsThroughIt) {
    SimProcess sim({"--gpib-controller", "--gpib-address", "12"});
    ASSERT_FALSE(sim.Path().empty());
    dir.WriteGpibConfig(kLinkCardNec7210, 12);
    const ProgramRun run = RunProgram(dir, "F7\nF1\n", "--gpib-controller " + sim.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "End of QL785 program\n");
}

#endif

// A controller played by the test on a pseudo-terminal: a thread answers "++ver" and answers
// each "++read 13" with the next of `replies`; the test may put bytes on the line itself. It
// holds a descriptor of the terminal's own, so that the lines opened and closed on it one after
// another never hang the terminal up.
class PlayedController {
  public:
    explicit PlayedController(std::vector<std::string> replies) : replies_(std::move(replies)) {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0 || pipe(stop_) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return;
        }
        path_ = ttyname(slave_);
        player_ = std::thread([this] { Play(); });
    }
    ~PlayedController() {
        if (player_.joinable()) {
            EXPECT_EQ(write(stop_[1], "x", 1), 1);
            player_.join();
        }
        for (int fd : {master_, slave_, stop_[0], stop_[1]}) {
            close(fd);
        }
    }
    const std::string& Path() const { return path_; }
    // The data lines heard at `address` since the last call, without their escapes. Only what
    // the controller has answered a line after is sure to be here.
    std::vector<std::string> TakeHeard(int address) {
        const std::lock_guard lock(heardMutex_);
        return std::exchange(heard_[address], {});
    }
    void Says(const std::string& bytes) const {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

  private:
    void Play() {
        std::string heard;
        for (;;) {
            pollfd ready[2] = {{master_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            char bytes[256];
            ssize_t got = 0;
            if (poll(ready, 2, -1) < 1 || (ready[1].revents & POLLIN) != 0 ||
                (got = read(master_, bytes, sizeof bytes)) <= 0) {
                return;
            }
            heard.append(bytes, static_cast<size_t>(got));
            for (size_t end; (end = heard.find('\n')) != std::string::npos;
                 heard.erase(0, end + 1)) {
                Answer(heard.substr(0, end));
            }
        }
    }
    // The device at address 8 says the replies in turn; at any other address nobody answers.
    void Answer(const std::string& line) {
        if (line == "++ver") {
            Says("played 1\r\n");
        } else if (line.starts_with("++addr ")) {
            address_ = std::stoi(line.substr(7));
        } else if (line == "++read 13" && address_ == 8 && next_ < replies_.size()) {
            Says(replies_[next_++]);
        } else if (!line.starts_with("++")) {
            const std::lock_guard lock(heardMutex_);
            heard_[address_].push_back(Unescaped(line));
        }
    }
    static std::string Unescaped(std::string_view line) {
        std::string bytes;
        for (size_t i = 0; i < line.size(); ++i) {
            i += line[i] == kControllerEscape && i + 1 < line.size() ? 1 : 0;
            bytes += line[i];
        }
        return bytes;
    }

    std::vector<std::string> replies_;
    size_t next_ = 0;
    int address_ = -1;
    std::mutex heardMutex_;
    std::map<int, std::vector<std::string>> heard_;
    int master_ = -1;
    int slave_ = -1;
    int stop_[2] = {-1, -1};
    std::string path_;
    std::thread player_;
};

// What waits on the line when a reply is asked for cannot be that reply (a reply that came after
// its read gave up, a line the controller sent unasked); taken for it, every later reply would
// answer the query before. A reply longer than the board's read fills its 50 positions.
TEST(GpibControllerTransport, TakesOnlyTheReplyAskedForAndAtMostFiftyCharacters) {
    PlayedController controller({"CM\r", "100\r", std::string(60, '9') + "\r", "7\r"});
    std::unique_ptr<GpibControllerTransport> link =
        GpibControllerOpen(controller.Path(), 8, kTestBudget).opened;
    ASSERT_NE(link, nullptr);
    controller.Says("-1\r8\r\n");
    ReplyBuffer reply;
    reply.text.fill('x');
    ASSERT_EQ(link->Receive(reply), LinkResult::Ok);
    EXPECT_EQ(std::string(reply.text.data(), 21), "100\r" + std::string(16, ' ') + "x");
    EXPECT_EQ(link->TakeStrayBytes(), "-1\r8\r\n") << "what was dropped is told about";
    EXPECT_EQ(link->TakeStrayBytes(), "");
    ASSERT_EQ(link->Receive(reply), LinkResult::Ok);
    EXPECT_EQ(std::string(reply.text.data(), 51), std::string(50, '9') + "x");
    ASSERT_EQ(link->Receive(reply), LinkResult::Ok);
    EXPECT_EQ(std::string(reply.text.data(), 3), "7\r ");
}

TEST(GpibControllerOpen, FailsWithALineNamingWhatIsWrong) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string silent = ttyname(slave);  // nobody answers on the far end
    struct Case {
        std::string device;
        int address;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {silent,
         31,
         {"The counter's GPIB address is 31; it must be 0 to 30 (QL785.CFG holds it plus 32 as "
          "the listen address; --gpib-address N gives it as it is)."}},
        {silent,
         -32,
         {"The counter's GPIB address is -32; it must be 0 to 30 (QL785.CFG holds it plus 32 as "
          "the listen address; --gpib-address N gives it as it is)."}},
        {"/dev/ql785-no-such-port",
         8,
         {"Cannot open the GPIB controller /dev/ql785-no-such-port: No such file or directory",
          SerialPortsLine(ListSerialPorts(), "--gpib-controller")}},
        {"/dev/null",
         8,
         {"Cannot open the GPIB controller /dev/null: Inappropriate ioctl for device",
          SerialPortsLine(ListSerialPorts(), "--gpib-controller")}},
        {silent,
         8,
         {"The GPIB controller on " + silent +
          " does not answer ++ver; is it a USB-GPIB controller, and plugged in?"}},
    };
    for (const Case& c : cases) {
        const OpenResult<GpibControllerTransport> opened =
            GpibControllerOpen(c.device, c.address, kTestBudget);
        EXPECT_EQ(opened.opened, nullptr) << c.device;
        EXPECT_EQ(opened.failure.kind, OpenFailureKind::Unavailable) << c.device;
        EXPECT_EQ(opened.failure.lines, c.lines) << c.device;
    }
    close(slave);
    close(master);
}

TEST(OpenGpibControllerLink, NeedsAGpibLinkKind) {
    for (int16_t kind : std::vector<int16_t>{kLinkSerial1, kLinkDemonstration, kLinkSerial2, 0}) {
        const OpenResult<Transport> opened =
            OpenGpibControllerLink(GpibLink(kind, 8), "/dev/null", std::nullopt);
        EXPECT_EQ(opened.opened, nullptr) << kind;
        EXPECT_EQ(opened.failure.kind, OpenFailureKind::Unavailable) << kind;
        EXPECT_EQ(opened.failure.lines,
                  std::vector<std::string>{
                      "--gpib-controller needs a GPIB link in QL785.CFG (link kind 2, 3 or 5); it "
                      "has link kind " +
                      std::to_string(kind) + ". Rerun QL5CON and choose GPIB."});
    }
}

// The card's bus texts carried out on both of its buses: the simulated one, where only address 8
// holds a device, and a played controller's, whose device at address 8 answers. Each back end
// gets a card of its own for each text.
struct CardTextCase {
    std::string text;
    int simulated;                   // the card's status on the simulated bus
    int controller;                  // and on the controller's bus
    std::vector<std::string> heard;  // what the device at address 8 took, on both buses
};

const std::vector<CardTextCase> kCardTexts{
    {"IFC UNT UNL REN", 0, 0, {}},
    {"UNL UNT MTA LISTEN 08 DATA 'CM\r'", 0, 0, {"CM\r"}},
    {"UNT UNL MLA TALK 08", 0, 0, {}},
    {"UNL UNT MTA LISTEN 08 DATA 'NE0;' DATA 'CS\r'", 0, 0, {"NE0;", "CS\r"}},
    // Listeners are added until an unlisten.
    {"UNL UNT MTA LISTEN 08 LISTEN 09 DATA 'CM\r'", 0, 0, {"CM\r"}},
    // Addressing is not answered on the bus: only the transfer finds nobody there, and only the
    // simulated bus can tell.
    {"UNL UNT MTA LISTEN 09 DATA 'CM\r'", kCardNoDevice, 0, {}},
    {"UNT UNL MLA TALK 12", 0, 0, {}},
    // A text is parsed whole before any of it is carried out.
    {"IFC XYZ", kCardSyntaxError, kCardSyntaxError, {}},
    {"UNL UNT MTA LISTEN 08 DATA 'CM\r' XYZ", kCardSyntaxError, kCardSyntaxError, {}},
    {"UNL UNT MTA LISTEN 8x DATA 'CM\r'", kCardSyntaxError, kCardSyntaxError, {}},
    {"UNL UNT MTA LISTEN 33 DATA 'CM\r'", kCardSyntaxError, kCardSyntaxError, {}},
    {"UNL UNT MTA LISTEN 08 DATA 'CM\r", kCardSyntaxError, kCardSyntaxError, {}},
    {"UNL UNT LISTEN 08 DATA 'CM\r'", kCardNotAddressed, kCardNotAddressed, {}},
    {"UNL UNT MTA DATA 'CM\r'", kCardNotAddressed, kCardNotAddressed, {}},
    {"UNL UNT MTA LISTEN 08 UNL DATA 'CM\r'", kCardNotAddressed, kCardNotAddressed, {}},
    {"UNL UNT MTA LISTEN 08 TALK 08 DATA 'CM\r'", kCardNotAddressed, kCardNotAddressed, {}},
    {"UNL UNT MTA LISTEN 08 IFC DATA 'CM\r'", kCardNotAddressed, kCardNotAddressed, {}},
};

// Receives after a text, the device at address 8 having "3\r" to say.
struct CardReceiveCase {
    std::string text;
    int status;  // on both buses
    std::string received;
};

const std::vector<CardReceiveCase> kCardReceives{
    {"UNT UNL MLA TALK 08", 0, "3\r"},
    {"UNT UNL TALK 08", kCardNotAddressed, ""},
    {"UNT UNL MLA TALK 08 UNT", kCardNotAddressed, ""},
    {"UNT UNL MLA TALK 08 MTA", kCardNotAddressed, ""},
    {"UNT UNL MLA TALK 08 UNL", kCardNotAddressed, ""},
    {"UNT UNL MLA TALK 12", kCardTimeout, ""},
};

TEST(BusCard, CarriesOutEachTextAlikeOnTheSimulatedBus) {
    for (const CardTextCase& c : kCardTexts) {
        auto bus = std::make_unique<SimulatedBus>();
        auto& device =
            static_cast<RecordingDevice&>(bus->Attach(8, std::make_unique<RecordingDevice>()));
        BusCard card(std::move(bus));
        card.Initialise(0, 0);
        EXPECT_EQ(card.Transmit(c.text), c.simulated) << c.text;
        EXPECT_EQ(device.heard, c.heard) << c.text;
    }
    for (const CardReceiveCase& c : kCardReceives) {
        auto bus = std::make_unique<SimulatedBus>();
        static_cast<RecordingDevice&>(bus->Attach(8, std::make_unique<RecordingDevice>())).says =
            "3\r";
        BusCard card(std::move(bus));
        card.Initialise(0, 0);
        ASSERT_EQ(card.Transmit(c.text), 0) << c.text;
        const CardReceived received = card.Receive(50);
        EXPECT_EQ(received.status, c.status) << c.text;
        EXPECT_EQ(received.text, c.received) << c.text;
    }
}

TEST(BusCard, CarriesOutEachTextAlikeOnTheControllersBus) {
    PlayedController controller(std::vector<std::string>(kCardReceives.size(), "3\r"));
    // A card on a line of its own, and the line, to ask the controller for its version: once it
    // has answered, it has heard every line before.
    const auto card = [&controller](GpibControllerLine*& line) {
        std::unique_ptr<GpibControllerLine> opened =
            GpibControllerLineOpen(controller.Path(), 8, kTestBudget).opened;
        line = opened.get();
        return opened ? GpibControllerCard(std::move(opened)) : nullptr;
    };
    for (const CardTextCase& c : kCardTexts) {
        GpibControllerLine* line = nullptr;
        const std::unique_ptr<BusCard> controllerCard = card(line);
        ASSERT_NE(controllerCard, nullptr);
        EXPECT_EQ(controllerCard->Transmit(c.text), c.controller) << c.text;
        ASSERT_TRUE(line->Answers());
        EXPECT_EQ(controller.TakeHeard(8), c.heard) << c.text;
    }
    for (const CardReceiveCase& c : kCardReceives) {
        GpibControllerLine* line = nullptr;
        const std::unique_ptr<BusCard> controllerCard = card(line);
        ASSERT_NE(controllerCard, nullptr);
        ASSERT_EQ(controllerCard->Transmit(c.text), 0) << c.text;
        const CardReceived received = controllerCard->Receive(50);
        EXPECT_EQ(received.status, c.status) << c.text;
        EXPECT_EQ(received.text, c.received) << c.text;
    }
}

TEST(SerialPortsLine, NamesTheOptionThatChoosesAPort) {
    EXPECT_EQ(SerialPortsLine({{"/dev/ttyACM0", "", ""}}, "--gpib-controller"),
              "Serial ports here (choose one with --gpib-controller DEVICE): /dev/ttyACM0");
}

TEST(ProgramOptions, TakeAGpibControllerAndTheCounterAddressBehindIt) {
    const auto parsed = ParseOptions({"--gpib-controller", "/dev/ttyACM0", "--gpib-address", "9"});
    ASSERT_TRUE(std::holds_alternative<ProgramOptions>(parsed));
    const LinkOptions& link = std::get<ProgramOptions>(parsed).link;
    EXPECT_EQ(link.gpibController, "/dev/ttyACM0");
    EXPECT_EQ(link.gpibAddress, 9);
    EXPECT_EQ(std::get<ProgramOptions>(
                  ParseOptions({"--gpib-address", "0", "--gpib-controller", "/dev/ttyUSB1"}))
                  .link.gpibAddress,
              0);

    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::vector<Case> refused{
        {{"--gpib-controller"}, "--gpib-controller needs a value"},
        {{"--gpib-address", "9"}, "--gpib-address needs --gpib-controller"},
        {{"--gpib-controller", "/dev/ttyACM0", "--gpib-address", "31"},
         "--gpib-address needs a GPIB address from 0 to 30, not \"31\""},
        {{"--gpib-controller", "/dev/ttyACM0", "--gpib-address", "8x"},
         "--gpib-address needs a GPIB address from 0 to 30, not \"8x\""},
        {{"--gpib-controller", "/dev/ttyACM0", "--gpib-address", "-1"},
         "--gpib-address needs a GPIB address from 0 to 30, not \"-1\""},
    };
    for (const Case& c : refused) {
        const auto result = ParseOptions(c.args);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.error;
        EXPECT_EQ(std::get<std::string>(result), c.error);
    }
}

}  // namespace
