/*
 * Checks the simulator's reply timing, flow control and option parsing in-process, with no
 * terminal or socket. Time is a plain count of microseconds that the tests pass in, so due times
 * can be compared exactly. The session test plays both ends of the line: it offers bytes to
 * Receive, moves the clock, calls Tick to bring replies due, then copies Unsent and confirms it
 * with Sent. Options parse into a variant holding either the settings or one error message, and
 * the tests check which of the two they got before reading it.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "sim/counter.h"
#include "sim/line_log.h"
#include "sim/line_session.h"
#include "sim/sim_clock.h"
#include "sim/sim_options.h"
#include "sim/wire_pacer.h"

namespace {

TEST(SimWirePacerTest, WithoutWireTimingRepliesLeaveAtOnce) {
    WirePacer pacer(WireTiming::Instant);
    EXPECT_EQ(pacer.Arrive(100, 5), 100);
    pacer.Queue("0\r", 100);
    EXPECT_EQ(pacer.NextDue(), 100);
    EXPECT_EQ(pacer.TakeDue(100), "0\r");
    EXPECT_EQ(pacer.NextDue(), std::nullopt);
}

TEST(SimWirePacerTest, CharactersTakeElevenBitsAt19200Baud) {
    WirePacer pacer(WireTiming::Baud19200);
    // "CM\r" written at once: its carriage return arrives three character times later.
    int64_t arrived = pacer.Arrive(0, 3);
    EXPECT_EQ(arrived, 1719);  // 3 x 572.92 us
    // The reply starts only once the command has fully arrived. Its first character ends at 4 x
    // 572.92 = 2291.67, rounded to 2292, and its second at 2864.58, rounded to 2865.
    pacer.Queue("0\r", arrived);
    EXPECT_EQ(pacer.NextDue(), 2292);
    EXPECT_EQ(pacer.TakeDue(2291), "");
    EXPECT_EQ(pacer.TakeDue(2292), "0");
    EXPECT_EQ(pacer.NextDue(), 2865);
    EXPECT_EQ(pacer.TakeDue(1'000'000), "\r");
}

TEST(SimWirePacerTest, BytesQueueBehindTheOnesStillOnTheLine) {
    WirePacer pacer(WireTiming::Baud19200);
    EXPECT_EQ(pacer.Arrive(0, 2), 1146);
    EXPECT_EQ(pacer.Arrive(100, 1), 1719);       // the line was still busy
    EXPECT_EQ(pacer.Arrive(10'000, 1), 10'573);  // idle again
    // Input and output are timed apart: the input line is busy up to 10'573, yet these replies
    // start at 0. "3" is also queued at 0 but waits behind "12", so the three characters fall due
    // at 573, 1146 and 1719.
    pacer.Queue("12", 0);
    pacer.Queue("3", 0);
    EXPECT_EQ(pacer.TakeDue(1146), "12");
    EXPECT_EQ(pacer.NextDue(), 1719);
}

// A client that writes queries and never reads: the session stops taking command lines while
// its replies wait (unsent or, with wire timing, not yet due), and once the client reads, every
// reply arrives in order.
TEST(SimLineSessionTest, HoldsABoundedBacklogOfRepliesForAClientThatDoesNotRead) {
    const std::string line = "NP;CM\r";  // answered "100\r0\r"
    std::string chunk;                   // one read from the line
    // Whole lines only: 85 lines of 6 bytes make a chunk of 510 bytes.
    while (chunk.size() + line.size() <= 512) {
        chunk += line;
    }
    // The counter keeps 256 characters of a line: at most 86 queries of 11 reply bytes.
    constexpr size_t kOneLineOfReplies = 86 * 11;
    for (WireTiming timing : {WireTiming::Instant, WireTiming::Baud19200}) {
        SCOPED_TRACE(static_cast<int>(timing));
        ManualSimClock clock;
        SimulatedCounter counter(clock, 1);
        LineLog log;
        ServeSetup setup;
        setup.wireTiming = timing;
        LineSession session(counter, log, setup, 0);
        std::string unread;
        int chunks = 0;
        // The clock stands still here, so with wire timing no reply falls due, and without it
        // nobody takes the replies. Either way the backlog can only grow until Receive leaves part
        // of a chunk behind.
        for (; chunks < 100'000 && unread.empty(); ++chunks) {  // up to 50 MB of queries
            session.Tick(clock.NowMicros());
            unread = chunk;
            unread.erase(0, session.Receive(clock.NowMicros(), unread));
            // The backlog may pass the limit by the replies of one command line, 946 bytes by the
            // estimate above, but by no more.
            ASSERT_LE(session.PendingOutput(), kMaxPendingOutput + kOneLineOfReplies);
        }
        ASSERT_FALSE(unread.empty()) << "the session never stopped taking commands";
        // Offering the rest again without taking any reply must consume nothing.
        EXPECT_EQ(session.Receive(clock.NowMicros(), unread), 0u);

        std::string replies;
        // Both conditions are needed: the last input can be taken while its replies still wait.
        // With wire timing, a second lets about 1745 characters fall due, so draining takes many
        // rounds.
        while (!unread.empty() || session.PendingOutput() > 0) {
            clock.AdvanceSeconds(1);
            session.Tick(clock.NowMicros());
            // Copy before Sent, which drops the bytes from the session.
            replies += session.Unsent();
            session.Sent(session.Unsent().size());
            unread.erase(0, session.Receive(clock.NowMicros(), unread));
        }
        std::string expected;
        // The count includes the chunk that was only partly taken, since its remainder went in
        // while draining. Each chunk holds 85 queries.
        for (size_t i = 0; i < chunks * (chunk.size() / line.size()); ++i) {
            expected += "100\r0\r";
        }
        EXPECT_EQ(replies, expected);
    }
}

struct OptionsCase {
    std::vector<std::string> args;
    const char* error;  // nullptr: accepted
};

TEST(SimOptionsTest, AcceptsEveryOptionAndRefusesBadOnes) {
    // Every option except --tcp, which cannot stand beside --device.
    auto parsed =
        ParseSimOptions({"--device", "/dev/ttyUSB0", "--seed", "42", "--wire-timing", "--log",
                         "sim.log", "--front-panel-every", "2.5", "--setup", "NP5;DT0",
                         "--hang-up-after", "70", "--gpib-controller", "--gpib-address", "9"});
    ASSERT_TRUE(std::holds_alternative<SimOptions>(parsed));
    const SimOptions& options = std::get<SimOptions>(parsed);
    EXPECT_EQ(options.device, "/dev/ttyUSB0");
    EXPECT_EQ(options.seed, 42u);
    EXPECT_EQ(options.wireTiming, WireTiming::Baud19200);
    EXPECT_EQ(options.logPath, "sim.log");
    EXPECT_EQ(options.frontPanelEverySeconds, 2.5);
    EXPECT_EQ(options.setupCommands, "NP5;DT0");
    EXPECT_EQ(options.hangUpAfterLines, 70);
    EXPECT_EQ(options.gpibControllerAddress, 9);
    // Without --gpib-address the controller uses address 8.
    EXPECT_EQ(std::get<SimOptions>(ParseSimOptions({"--gpib-controller"})).gpibControllerAddress,
              8);

    const SimOptions defaults = std::get<SimOptions>(ParseSimOptions({}));
    EXPECT_FALSE(defaults.device || defaults.seed || defaults.logPath ||
                 defaults.frontPanelEverySeconds || defaults.gpibControllerAddress);
    EXPECT_EQ(defaults.wireTiming, WireTiming::Instant);

    // Most cases sit just past a limit, such as port 65536, or leave a part out, such as the port
    // in "host:". "12x" shows that a number must take up the whole text.
    const OptionsCase bad[] = {
        {{"--speed"}, "unknown option --speed"},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "-3"}, "bad value for --seed: -3"},
        {{"--seed", "12x"}, "bad value for --seed: 12x"},
        {{"--front-panel-every", "0"}, "bad value for --front-panel-every: 0"},
        {{"--hang-up-after", "0"}, "bad value for --hang-up-after: 0"},
        {{"--gpib-controller", "--gpib-address", "31"}, "bad value for --gpib-address: 31"},
        {{"--gpib-address", "9"}, "--gpib-address needs --gpib-controller"},
        {{"--tcp", "65536"}, "bad value for --tcp: 65536"},
        {{"--tcp", "host:"}, "bad value for --tcp: host:"},
        {{"--tcp", ":5000"}, "bad value for --tcp: :5000"},
        {{"--tcp", "5000", "--device", "/dev/ttyS0"}, "--tcp and --device exclude each other"},
    };
    for (const OptionsCase& c : bad) {
        auto result = ParseSimOptions(c.args);
        // Must come before std::get, which throws when the variant holds the other type.
        ASSERT_TRUE(std::holds_alternative<SimUsageError>(result)) << c.error;
        EXPECT_EQ(std::get<SimUsageError>(result).message, c.error);
    }
}

TEST(SimOptionsTest, TcpTakesAPortWithOrWithoutItsHost) {
    struct Case {
        const char* text;
        const char* host;
        int port;
    };
    // A port alone gets the loopback host. The brackets around an IPv6 address keep its colons
    // apart from the one before the port, and are not part of the stored host.
    for (const Case& c : {Case{"5000", "127.0.0.1", 5000}, Case{"0", "127.0.0.1", 0},
                          Case{"0.0.0.0:1234", "0.0.0.0", 1234}, Case{"[::1]:7", "::1", 7}}) {
        auto result = ParseSimOptions({"--tcp", c.text});
        const SimOptions* options = std::get_if<SimOptions>(&result);
        ASSERT_TRUE(options && options->tcp) << c.text;
        EXPECT_EQ(options->tcp->host, c.host) << c.text;
        EXPECT_EQ(options->tcp->port, c.port) << c.text;
    }
}

// A change every tenth of a second at the most keeps the loop from spinning; one a day at the
// least keeps the period a count of microseconds far from overflow.
TEST(SimOptionsTest, FrontPanelPeriodIsATenthOfASecondToADay) {
    struct Case {
        const char* seconds;
        bool accepted;
    };
    // 0.1 and 86400 are accepted, so both limits are inclusive. 1e400 is beyond the range of a
    // double, and nan compares false with any limit, so neither can be left to a simple range
    // comparison.
    const Case cases[] = {
        {"0.1", true},   {"2.5", true},    {"86400", true},  {"0.099", false}, {"86400.5", false},
        {"1e-6", false}, {"0", false},     {"-3", false},    {"inf", false},   {"-inf", false},
        {"nan", false},  {"1e300", false}, {"1e400", false}, {"", false},      {"5s", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        auto result = ParseSimOptions({"--front-panel-every", c.seconds});
        if (c.accepted) {
            const SimOptions* options = std::get_if<SimOptions>(&result);
            // std::stod runs only for accepted texts; for "" or "1e400" it would throw.
            EXPECT_TRUE(options && options->frontPanelEverySeconds == std::stod(c.seconds));
        } else {
            const SimUsageError* error = std::get_if<SimUsageError>(&result);
            // "accepted" stands in when there is no error, so a failure shows that a bad period
            // got through.
            EXPECT_EQ(error ? error->message : "accepted",
                      std::string("bad value for --front-panel-every: ") + c.seconds);
        }
    }
}

}  // namespace
