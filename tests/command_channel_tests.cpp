/*
 * Tests how command pieces go out to the counter and how replies come back. SendCommand and
 * ReadReply work either on a recording transport, whose scripted replies and sent pieces the tests
 * control and inspect, or in demonstration mode, where the piece is echoed into the reply. The
 * query tests check how a reply field becomes a number. The later tests break the link or let it
 * drop bytes, and examine the resulting ProgramEnd or event log.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "frame/state/program_end.h"
#include "link/command_channel.h"
#include "tests/support/noting_host.h"
#include "tests/support/program_ends.h"
#include "tests/support/recording_transport.h"

using namespace std::string_literals;

namespace {

using Pieces = std::vector<std::string>;

const std::vector<std::string> kLinkLostLines{"Communication with the QL530 has been lost!", "",
                                              " Please check the connection and try again"};

// A case without text means that PieceText must throw.
struct PieceCase {
    std::string array;  // the whole character array, NULs included
    std::optional<std::string> text;
};

TEST(CommandChannelPieceText, TakesTheTextBeforeTheFirstNulWithinTwentyCharacters) {
    const std::string nineteen(19, 'x');
    // The s suffix keeps the characters after an embedded NUL, which a plain literal would lose on
    // conversion to std::string. Nineteen characters and a NUL just fit; after twenty the NUL is
    // the 21st character, too late to count.
    const std::vector<PieceCase> cases{
        {"CS\r\0junk after the NUL"s, "CS\r"},
        {"\0CS\r"s, ""},
        {nineteen + "\0"s, nineteen},
        {std::string(20, 'x') + "\0"s, std::nullopt},
        {"NUL-less", std::nullopt},
    };
    for (const PieceCase& c : cases) {
        const std::span<const char> array(c.array.data(), c.array.size());
        if (c.text) {
            EXPECT_EQ(PieceText(array), *c.text) << c.array;
        } else {
            EXPECT_THROW(PieceText(array), std::logic_error) << c.array;
        }
    }
}

TEST(CommandChannelSend, RejectsAPieceOfTwentyOneCharactersAndSendsNothing) {
    LinkedProgram t;
    t.p.reply.text.fill('x');
    EXPECT_THROW(SendCommand(t.p, std::string(21, 'A')), std::logic_error);
    EXPECT_TRUE(t.link.sent.empty());
    DemonstrationProgram demonstration;
    // The fill shows whether the rejected piece reached the reply: an echo would have replaced the
    // first x with A.
    demonstration.p.reply.text.fill('x');
    EXPECT_THROW(SendCommand(demonstration.p, std::string(21, 'A')), std::logic_error);
    EXPECT_EQ(demonstration.p.reply.text[0], 'x') << "nothing was echoed";
}

TEST(CommandChannelSend, SendsTwentyCharactersWholeAndStopsAtANul) {
    LinkedProgram t;
    const std::string twenty = "CM3;NP100;NE0;CS;CR\r";
    ASSERT_EQ(twenty.size(), 20u);
    SendCommand(t.p, twenty);
    // Only "CS\r" goes out: the NUL ends the piece, and the NP5 behind it is dropped. The blanks
    // of the next piece are ordinary characters and are sent.
    SendCommand(t.p, "CS\r\0NP5\r"s);
    SendCommand(t.p, "   ");
    EXPECT_EQ(t.link.sent, (Pieces{twenty, "CS\r", "   "}));
}

TEST(CommandChannelSend, EveryKindButDemonstrationUsesTheTransport) {
    // The list holds every number from 0 to 7 except 4, and also -1; each must send once and
    // receive once.
    for (int16_t kind : {1, 2, 3, 5, 6, 0, 7, -1}) {
        LinkedProgram t(kind);
        t.link.replies = {"42\r"};
        SendCommand(t.p, "CH\r");
        ReadReply(t.p);
        EXPECT_EQ(t.link.sent, Pieces{"CH\r"}) << "link kind " << kind;
        EXPECT_EQ(t.link.receives, 1) << "link kind " << kind;
        EXPECT_EQ(ReplyText(t.p.reply).substr(0, 3), "42\r") << "link kind " << kind;
    }
}

// The echo fills the piece's twenty positions and nothing beyond them, whether the link was
// opened in demonstration mode or not opened yet.
TEST(CommandChannelDemonstration, EchoesThePieceIntoTheReply) {
    DemonstrationProgram opened;
    FakeHost host;
    Gfx gfx{DisplayKind::Colour720x348, host};
    // Nothing sets a link kind or a transport here, so this program stands for the state before a
    // link is opened.
    Program unopened{gfx, host};
    for (Program* p : {&opened.p, &unopened}) {
        p->reply.text.fill('x');
        SendCommand(*p, "NP100\r");
        ReadReply(*p);
        // Six characters, the NUL and 13 blanks make up the twenty positions; the x after them is
        // the old fill.
        const std::string expected = "NP100\r\0"s + std::string(13, ' ') + "x";
        EXPECT_EQ(std::string(p->reply.text.data(), 21), expected);
        SendCommand(*p, std::string(20, 'A'));
        ReadReply(*p);
        // A piece of twenty characters has its NUL in position 21, so the fill shows again from
        // position 22.
        EXPECT_EQ(std::string(p->reply.text.data(), 22),
                  std::string(20, 'A') + std::string("\0x", 2));
    }
}

TEST(CommandChannelDemonstration, EveryQueryReadsZero) {
    DemonstrationProgram t;
    for (int index = 1; index <= 21; ++index) {
        // Starts at a nonzero value, so a query that left its target alone would fail the test.
        int16_t target = 7;
        QueryInteger(t.p, index, target);
        EXPECT_EQ(target, 0) << "integer " << index;
    }
    for (int index = 1; index <= 20; ++index) {
        float target = 7.5f;
        QueryReal(t.p, index, target);
        EXPECT_EQ(target, 0.0f) << "real " << index;
    }
}

TEST(CommandChannelDemonstration, APointQueryReadsThePointNumber) {
    DemonstrationProgram t;
    SendCommand(t.p, "QA");
    // The echo of the second piece replaces that of the first, so the reply starts with "  37\r"
    // and the field reads as the point number.
    SendCommand(t.p, PointText(37));
    ReadReply(t.p);
    EXPECT_EQ(ReadIntegerField(ReplyText(t.p.reply), 10), 37);
}

TEST(CommandChannelPointText, IsFourCharactersRightJustifiedAndACarriageReturn) {
    EXPECT_EQ(PointText(5), "   5\r");
    EXPECT_EQ(PointText(12), "  12\r");
    EXPECT_EQ(PointText(37), "  37\r");
    EXPECT_EQ(PointText(2000), "2000\r");
}

struct IntegerReplyCase {
    std::string reply;
    int16_t expected;
};

TEST(CommandChannelQuery, IntegerSendsMnemonicAndReturnThenReadsFiveCharacters) {
    const int16_t kept = 99;
    // Five characters are read, so "  12345" gives 123, and a line feed ends the field early. A
    // blank field reads as 0, but letters, a lone minus or 99999, which does not fit int16_t,
    // leave the target as it was.
    const std::vector<IntegerReplyCase> cases{
        {"123\r", 123},   {"-7\r", -7},    {"\r", 0},         {"      \r", 0}, {"  12345\r", 123},
        {"12\n34\r", 12}, {"ERR\r", kept}, {"99999\r", kept}, {"-\r", kept},
    };
    for (const IntegerReplyCase& c : cases) {
        LinkedProgram t;
        t.link.replies = {c.reply};
        int16_t target = kept;
        QueryInteger(t.p, 1, target);
        EXPECT_EQ(t.link.sent, (Pieces{"CM", "\r"}));
        EXPECT_EQ(target, c.expected) << c.reply;
    }
}

TEST(CommandChannelQuery, TakesItsMnemonicFromTheTableByNumber) {
    LinkedProgram t;
    t.link.answer = [](std::string_view) { return "0\r"; };
    int16_t integer = 0;
    float real = 0;
    // The numbers count from 1: integer 21 is the last, so 22 throws, and so does real 0.
    QueryInteger(t.p, 21, integer);
    QueryInteger(t.p, 4, integer);
    QueryReal(t.p, 20, real);
    QueryReal(t.p, 3, real);
    EXPECT_EQ(t.link.sent, (Pieces{"SS0", "\r", "CI2", "\r", "GY1", "\r", "DT", "\r"}));
    EXPECT_THROW(QueryInteger(t.p, 22, integer), std::logic_error);
    EXPECT_THROW(QueryReal(t.p, 0, real), std::logic_error);
}

struct RealReplyCase {
    std::string reply;
    float expected;
};

TEST(CommandChannelQuery, RealReadsFourteenCharactersWithPointAndExponent) {
    const float kept = 2.5f;
    // The field is fourteen characters wide, so the 15-digit reply loses its last digit. An empty
    // reply reads as 0, and text that is not a number keeps the old value.
    const std::vector<RealReplyCase> cases{
        {"   .100E-01\r", 0.01f},
        {"12.3\r", 12.3f},
        {"-5\r", -5.0f},
        {"\r", 0.0f},
        {"123456789012345\r", 12345678901234.0f},
        {"what?\r", kept},
    };
    for (const RealReplyCase& c : cases) {
        LinkedProgram t;
        t.link.replies = {c.reply};
        float target = kept;
        QueryReal(t.p, 3, target);
        EXPECT_EQ(t.link.sent, (Pieces{"DT", "\r"}));
        EXPECT_EQ(target, c.expected) << c.reply;
    }
}

TEST(CommandChannelLinkLost, ALostSendOrReceiveEndsTheProgram) {
    LinkedProgram sending;
    sending.link.sendLost = true;
    EXPECT_EQ(EndOf([&] { SendCommand(sending.p, "CS\r"); }).lines, kLinkLostLines);

    LinkedProgram receiving;
    receiving.link.receiveLost = true;
    const ProgramEnd end = EndOf([&] { ReadReply(receiving.p); });
    EXPECT_EQ(end.reason, EndReason::LinkLost);
    EXPECT_EQ(end.lines, kLinkLostLines);
}

// On a serial link a counter that has not answered once since start-up was never there: the end
// names the device and what to check, as a link that cannot be opened. Once it has answered, a
// silence is a lost link.
TEST(CommandChannelLinkLost, ASerialCounterThatNeverAnsweredIsNamedNotLost) {
    struct Case {
        std::string device;
        int answersFirst;
        EndReason reason;
    };
    const std::string never =
        "The QL530 does not answer on /dev/ttyUSB3: check the cable, that the counter is switched "
        "on, and that it is set to 19200 baud, 8 data bits, no parity, 2 stop bits (8N2).";
    // The cases cover a named device that never answered, one that answered once, and a link
    // without a device name, which is reported as lost even though nothing ever answered.
    for (const Case& c :
         {Case{"/dev/ttyUSB3", 0, EndReason::LinkUnavailable},
          Case{"/dev/ttyUSB3", 1, EndReason::LinkLost}, Case{"", 0, EndReason::LinkLost}}) {
        LinkedProgram t(kLinkSerial1);
        t.p.linkHistory.device = c.device;
        t.link.replies.assign(static_cast<size_t>(c.answersFirst), "0\r");
        for (int reply = 0; reply < c.answersFirst; ++reply) {
            ReadReply(t.p);
        }
        // Set only after the scripted answers are read, so the loss falls on the read that follows
        // them.
        t.link.receiveLost = true;
        const ProgramEnd end = EndOf([&] { ReadReply(t.p); });
        EXPECT_EQ(end.reason, c.reason) << c.device << " after " << c.answersFirst;
        EXPECT_EQ(end.lines, c.reason == EndReason::LinkLost ? kLinkLostLines
                                                             : std::vector<std::string>{never});
        // The two ends also give different exit statuses: 4 for a lost link, 6 for a counter that
        // never answered.
        EXPECT_EQ(ExitStatus(end.reason), c.reason == EndReason::LinkLost ? 4 : 6);
    }
}

// A network link says that its connection was reset: after the usual lines when the counter had
// answered, in the line of its own when it never had.
TEST(CommandChannelLinkLost, AResetConnectionIsNamed) {
    std::vector<std::string> lost = kLinkLostLines;
    lost.push_back(" (the connection was reset)");
    struct Case {
        int answersFirst;
        std::vector<std::string> lines;
    };
    // The reason replaces the list of things to check when the counter never answered, and follows
    // the usual lines when it had.
    for (const Case& c :
         {Case{0, {"The QL530 does not answer on tcp:lab:4001: the connection was reset."}},
          Case{1, lost}}) {
        LinkedProgram t(kLinkSerial1);
        t.p.linkHistory.device = "tcp:lab:4001";
        t.link.replies.assign(static_cast<size_t>(c.answersFirst), "0\r");
        for (int reply = 0; reply < c.answersFirst; ++reply) {
            ReadReply(t.p);
        }
        t.link.receiveLost = true;
        t.link.whyLost = "the connection was reset";
        EXPECT_EQ(EndOf([&] { ReadReply(t.p); }).lines, c.lines) << c.answersFirst;
    }
}

// A link that reports dropping the given bytes at its next send or receive.
class StrayTransport : public RecordingTransport {
  public:
    // Hands the bytes over once: exchange empties the field, so a later call reports nothing and
    // the event is not noted twice.
    std::string TakeStrayBytes() override { return std::exchange(stray, {}); }
    std::string stray;
};

struct StrayNoteCase {
    std::string stray;
    std::vector<std::string> events;
};

TEST(CommandChannelStrayBytes, WhatTheLinkDroppedIsNotedInTheEventLog) {
    const std::string forty = "0123456789012345678901234567890123456789";
    // Quotes, backslashes and unprintable bytes are written as \x and two hex digits, so the
    // closing quote stays unambiguous. The count is of raw bytes: two fives, CR, LF, a quote, a
    // backslash and FF make 7. Of forty bytes only the first 32 are shown.
    const std::vector<StrayNoteCase> cases{
        {"", {}},
        {"7", {"discarded 1 stray byte \"7\""}},
        {"55\r\n\"\\\xff", {"discarded 7 stray bytes \"55\\x0d\\x0a\\x22\\x5c\\xff\""}},
        {forty, {"discarded 40 stray bytes beginning \"" + forty.substr(0, 32) + "\""}},
    };
    for (const StrayNoteCase& c : cases) {
        // Bytes may be dropped at the send or at the read; either way the log must hold the same
        // events once the reply is in.
        for (const bool atTheRead : {false, true}) {
            NotingHost host;
            Gfx gfx(DisplayKind::Colour720x348, host);
            Program p(gfx, host);
            auto transport = std::make_unique<StrayTransport>();
            StrayTransport& link = *transport;
            p.transport = std::move(transport);
            p.link.linkKind = kLinkSerial1;
            link.replies = {"0\r"};
            link.stray = atTheRead ? "" : c.stray;
            SendCommand(p, "CM\r");
            if (atTheRead) {
                link.stray = c.stray;
            }
            ReadReply(p);
            EXPECT_EQ(host.events, c.events) << c.stray << (atTheRead ? " at the read" : "");
        }
    }
}

// Notes the clock and the screen mode at every beep.
class AlarmHost : public FakeHost {
  public:
    void Beep() override {
        FakeHost::Beep();
        beepTicks.push_back(Ticks());
        // Copies the count so far, so a 0 means that the text screen had not yet been entered at
        // that beep.
        textScreensAtBeep.push_back(textScreens);
    }
    void TextScreen() override {
        FakeHost::TextScreen();
        textScreenTick = Ticks();
    }
    std::vector<uint32_t> beepTicks;
    std::vector<int> textScreensAtBeep;
    uint32_t textScreenTick = 0;
};

TEST(CommandChannelLinkLost, BeepsFiveTimesAFifthOfASecondApartThenLeavesGraphics) {
    AlarmHost host;
    Gfx gfx(DisplayKind::Colour720x348, host);
    Program p(gfx, host);
    // Starting at 100 sets the recorded ticks apart from the initial 0 of textScreenTick.
    host.AdvanceTicks(100);

    const ProgramEnd end = EndOf([&] { LinkLost(p); });

    // A 0.2 s delay is 3 ticks and returns at the 4th tick change.
    EXPECT_EQ(host.beepTicks, (std::vector<uint32_t>{100, 104, 108, 112, 116}));
    EXPECT_EQ(host.textScreensAtBeep, (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(host.textScreens, 1);
    // The fifth beep at 116 is followed by a delay too, so graphics end at 116 + 4 = 120.
    EXPECT_EQ(host.textScreenTick, 120u);
    EXPECT_EQ(end.reason, EndReason::LinkLost);
    EXPECT_EQ(end.lines, kLinkLostLines);
}

}  // namespace
