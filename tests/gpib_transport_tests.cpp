// The two GPIB transports against the simulated bus and card.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/screen/screen.h"
#include "frame/state/program_end.h"
#include "link/command_channel.h"
#include "link/open_link.h"
#include "link/transport/card_transport.h"
#include "link/transport/ni_transport.h"
#include "link/transport/sim_gpib.h"
#include "tests/support/fake_host.h"
#include "tests/support/program_ends.h"
#include "tests/support/recording_gpib_device.h"

namespace {

// Passes everything to a card on a simulated bus and keeps the texts transmitted.
class RecordingCard : public CardRoutines {
  public:
    // Takes over the bus and passes it on to the card, so whatever is attached to it lives as long
    // as this recorder.
    explicit RecordingCard(std::unique_ptr<CardBus> bus) : card_(std::move(bus)) {}
    void Initialise(int computerAddress, int level) override {
        card_.Initialise(computerAddress, level);
    }
    int Transmit(std::string_view text) override {
        // Recorded before the card runs it, so a text that the card answers with an error is kept
        // as well.
        transmitted.emplace_back(text);
        return card_.Transmit(text);
    }
    CardReceived Receive(int maxLength) override { return card_.Receive(maxLength); }

    const BusCard& Card() const { return card_; }

    std::vector<std::string> transmitted;

  private:
    BusCard card_;
};

class GpibTest : public ::testing::Test {
  protected:
    // The link settings must be in place before a transport is opened, because CardOpen takes
    // p_.link and builds its addressing from it.
    GpibTest() : gfx_(DisplayKind::Colour720x348, host_), p_(gfx_, host_) {
        // The link holds the counter's address with the listen offset added; in the card texts it
        // comes out again as 08.
        p_.link.counterListenAddress = 8 + kListenAddressOffset;
        p_.link.computerAddress = 21;
        // The x marks positions a read has not touched, so a test can see exactly where blanking
        // and storing stopped.
        p_.reply.text.fill('x');
    }

    // Returns raw positions, with blanks and carriage returns kept, so that the layout of the
    // buffer can be compared.
    std::string Reply(size_t from, size_t count) const {
        return std::string(p_.reply.text.data() + from, count);
    }

    // The order of these three members matters: gfx_ is built from host_, and p_ from both.
    FakeHost host_;
    Gfx gfx_;
    Program p_;
};

class NiTransportTest : public GpibTest {
  protected:
    void SetUp() override {
        auto bus = std::make_unique<SimNiBus>();
        // A second device under another name, attached first, so that opening has to find the
        // counter by its name.
        bus->Attach("DMM", std::make_unique<RecordingDevice>());
        device_ = static_cast<RecordingDevice*>(
            &bus->Attach(kCounterDeviceName, std::make_unique<RecordingDevice>()));
        // The bus goes to the transport. device_ is a borrowed pointer into it and is good only
        // while transport_ lives.
        transport_ = NiOpen(std::move(bus)).opened;
    }

    RecordingDevice* device_ = nullptr;
    std::unique_ptr<NiTransport> transport_;
};

TEST_F(NiTransportTest, WritesExactlyThePieceBlanksIncluded) {
    for (const std::string piece : {"QA", "   5\r", "NE0;CS\r", "    "}) {
        EXPECT_EQ(transport_->Send(piece), LinkResult::Ok);
    }
    // Four sends arrive as four messages, neither joined nor trimmed; even the piece made of
    // blanks alone gets through.
    EXPECT_EQ(device_->heard, (std::vector<std::string>{"QA", "   5\r", "NE0;CS\r", "    "}));
    EXPECT_EQ(device_->heard[1].size(), 5u);
}

TEST_F(NiTransportTest, AWriteWithTheErrorBitIsALostLink) {
    device_->accepts = false;
    EXPECT_EQ(transport_->Send("CM\r"), LinkResult::Lost);
}

TEST_F(NiTransportTest, AReadBlanksTwentyPositionsAndStoresTheMessage) {
    device_->says = "-1\r";
    EXPECT_EQ(transport_->Receive(p_.reply), LinkResult::Ok);
    // Three bytes of message and seventeen blanks fill positions 0 to 19; the x at position 20 was
    // not touched.
    EXPECT_EQ(Reply(0, 21), "-1\r                 x");
    EXPECT_EQ(ReplyInteger16(p_.reply, 10), -1);
}

TEST_F(NiTransportTest, AReadThatReturnsNothingReadsAsZero) {
    // Filled with digits here, because without the blanking the old sevens would be read as a
    // number instead of zero.
    p_.reply.text.fill('7');
    EXPECT_EQ(transport_->Receive(p_.reply), LinkResult::Ok);
    EXPECT_EQ(Reply(0, 21), std::string(20, ' ') + "7");
    EXPECT_EQ(ReplyInteger16(p_.reply, 10), 0);
}

TEST_F(NiTransportTest, AReadStoresAtMostFiftyBytes) {
    // Sixty bytes are offered and fifty stored, which goes past the twenty blanked positions;
    // position 50 still holds its x.
    device_->says = std::string(60, '9');
    EXPECT_EQ(transport_->Receive(p_.reply), LinkResult::Ok);
    EXPECT_EQ(Reply(0, 51), std::string(50, '9') + "x");
}

TEST_F(GpibTest, AnUnknownCounterNameLeavesGraphicsAndEnds) {
    // Graphics are set up first, so that the display page of -1 checked below shows they were left
    // again.
    SetUpScreen(p_);
    auto bus = std::make_unique<SimNiBus>();
    bus->Attach("QL531", std::make_unique<RecordingDevice>());
    const OpenResult<NiTransport> opened = NiOpen(std::move(bus));
    ASSERT_EQ(opened.opened, nullptr);
    EXPECT_EQ(opened.failure.kind, OpenFailureKind::CounterNotFound);
    // EndForOpenFailure does not return normally: EndOf runs it and hands back the end it ran
    // into.
    const ProgramEnd end = EndOf([&] { EndForOpenFailure(p_, opened.failure); });
    EXPECT_EQ(end.reason, EndReason::CounterNotFound);
    EXPECT_EQ(end.lines, std::vector<std::string>{"Cannot Find QL530; rerun IBCONF"});
    EXPECT_EQ(gfx_.displayPage, -1);
    EXPECT_TRUE(gfx_.eventsStopped);
}

TEST(Ni488Library, NoLoadableLibraryEndsNamingTheLibrariesTried) {
    // File names no system should have, so both attempts to load fail and the message must list
    // them in the order tried.
    const std::vector<const char*> names{"libql785-absent-a.so", "libql785-absent-b.so.0"};
    const OpenResult<Ni488> loaded = LoadNi488(names);
    ASSERT_EQ(loaded.opened, nullptr);
    EXPECT_EQ(loaded.failure.kind, OpenFailureKind::Unavailable);
    const std::vector<std::string>& lines = loaded.failure.lines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("No GPIB library was found"), std::string::npos);
    EXPECT_NE(lines[0].find("libql785-absent-a.so, libql785-absent-b.so.0"), std::string::npos);
}

class CardTransportTest : public GpibTest {
  protected:
    void SetUp() override {
        auto bus = std::make_unique<SimulatedBus>();
        // Attached at 8, the address the fixture put into the link settings without its offset.
        device_ =
            static_cast<RecordingDevice*>(&bus->Attach(8, std::make_unique<RecordingDevice>()));
        auto recording = std::make_unique<RecordingCard>(std::move(bus));
        // The pointer is taken before the move, because afterwards the transport owns the
        // recorder.
        recording_ = recording.get();
        transport_ = CardOpen(p_.link, std::move(recording)).opened;
    }

    RecordingDevice* device_ = nullptr;
    RecordingCard* recording_ = nullptr;
    std::unique_ptr<CardTransport> transport_;
};

TEST_F(CardTransportTest, OpensByInitialisingAndResettingTheBus) {
    EXPECT_EQ(recording_->Card().ComputerAddress(), 21);
    // Opening transmits exactly one text, so the first text of a later Send stands at index 1.
    EXPECT_EQ(recording_->transmitted, std::vector<std::string>{"IFC UNT UNL REN"});
}

TEST_F(CardTransportTest, AddressesCounterEightInBothTexts) {
    EXPECT_EQ(transport_->ListenText(), "UNL UNT MTA LISTEN 08 DATA '");
    // The listen text stops right after the opening quote; Send adds the data and the closing
    // quote.
    EXPECT_EQ(transport_->ListenText().size(), 28u);
    EXPECT_EQ(transport_->TalkText(), "UNT UNL MLA TALK 08");
    EXPECT_EQ(transport_->TalkText().size(), 19u);
}

TEST_F(CardTransportTest, SendsThePieceAsDataInTheListenText) {
    EXPECT_EQ(transport_->Send("NP100\r"), LinkResult::Ok);
    ASSERT_EQ(recording_->transmitted.size(), 2u);
    EXPECT_EQ(recording_->transmitted[1], "UNL UNT MTA LISTEN 08 DATA 'NP100\r'");
    // 28 characters of listen text, 6 of data and the closing quote make 35.
    EXPECT_EQ(recording_->transmitted[1].size(), 35u);
    EXPECT_EQ(device_->heard, std::vector<std::string>{"NP100\r"});
}

TEST_F(CardTransportTest, ReceivesTheTalkersReplyAfterFortyBlanks) {
    device_->says = "250\r";
    EXPECT_EQ(transport_->Receive(p_.reply), LinkResult::Ok);
    EXPECT_EQ(recording_->transmitted.back(), "UNT UNL MLA TALK 08");
    // Four bytes of reply and 36 blanks make the forty; this transport blanks twice as many
    // positions as the NI one.
    EXPECT_EQ(Reply(0, 41), "250\r" + std::string(36, ' ') + "x");
}

TEST_F(CardTransportTest, ANonZeroCardStatusIsALostLink) {
    device_->accepts = false;
    EXPECT_EQ(transport_->Send("CM\r"), LinkResult::Lost);
    // A silent talker times out on the card.
    EXPECT_EQ(transport_->Receive(p_.reply), LinkResult::Lost);
}

TEST_F(GpibTest, ABusResetTheCardRefusesIsALostLink) {
    // Refuses whatever is transmitted, so opening already fails at the bus reset, before a counter
    // is addressed.
    struct RefusingCard : CardRoutines {
        void Initialise(int, int) override {}
        int Transmit(std::string_view) override { return kCardTimeout; }
        CardReceived Receive(int) override { return {"", 0, kCardTimeout}; }
    };
    const OpenResult<CardTransport> opened = CardOpen(p_.link, std::make_unique<RefusingCard>());
    ASSERT_EQ(opened.opened, nullptr);
    EXPECT_EQ(opened.failure.kind, OpenFailureKind::Lost);
    const ProgramEnd end = EndOf([&] { EndForOpenFailure(p_, opened.failure); });
    EXPECT_EQ(end.reason, EndReason::LinkLost);
}

TEST_F(GpibTest, AListenAddressTheTextsCannotCarryEndsStartUp) {
    // 0 and 31 lie below the offset of 32, and 65 is one above the highest address that still
    // gives two digits. The limits 32 and 64 are checked after the loop and give 00 and 32.
    for (int16_t listenAddress : {int16_t{0}, int16_t{31}, int16_t{65}}) {
        p_.link.counterListenAddress = listenAddress;
        const OpenResult<CardTransport> opened =
            CardOpen(p_.link, std::make_unique<BusCard>(std::make_unique<SimulatedBus>()));
        EXPECT_EQ(opened.opened, nullptr) << listenAddress;
        EXPECT_EQ(opened.failure.kind, OpenFailureKind::Unavailable) << listenAddress;
    }
    EXPECT_EQ(CardAddressDigits(32), "00");
    EXPECT_EQ(CardAddressDigits(64), "32");
}

// Data go to every listener on the bus, and to no device that is not addressed.
TEST(SimulatedBus, DeliversDataOnlyToTheAddressedListeners) {
    auto bus = std::make_unique<SimulatedBus>();
    // The references stay good after the bus is moved into the card, because moving a unique_ptr
    // does not move the object it owns.
    auto& eight =
        static_cast<RecordingDevice&>(bus->Attach(8, std::make_unique<RecordingDevice>()));
    auto& nine = static_cast<RecordingDevice&>(bus->Attach(9, std::make_unique<RecordingDevice>()));
    auto& ten = static_cast<RecordingDevice&>(bus->Attach(10, std::make_unique<RecordingDevice>()));
    BusCard card(std::move(bus));
    card.Initialise(0, 0);
    ASSERT_EQ(card.Transmit("UNL UNT MTA LISTEN 09 DATA 'CM   3\r'"), 0);
    EXPECT_TRUE(eight.heard.empty());
    EXPECT_EQ(nine.heard, std::vector<std::string>{"CM   3\r"});
    // One text may name several listeners; both get the data, while 9, which listened before, gets
    // nothing more.
    ASSERT_EQ(card.Transmit("UNL UNT MTA LISTEN 10 LISTEN 08 DATA 'NE0\r'"), 0);
    EXPECT_EQ(eight.heard, std::vector<std::string>{"NE0\r"});
    EXPECT_EQ(ten.heard, std::vector<std::string>{"NE0\r"});
    EXPECT_EQ(nine.heard.size(), 1u) << "UNL took the listener of the text before away";
    // Without MLA the computer is not a listener, so nothing can be received.
    nine.says = "3\r";
    ASSERT_EQ(card.Transmit("UNT UNL TALK 09"), 0);
    EXPECT_EQ(card.Receive(50).status, kCardNotAddressed);
}

// The links that open_link builds with the counter in-process answer like the counter does.
TEST_F(GpibTest, InProcessCountersAnswerOverBothGpibLinks) {
    for (int16_t kind : {kLinkNationalInstruments, kLinkCardTms9914, kLinkCardNec7210}) {
        p_.link.linkKind = kind;
        OpenLink(p_, LinkOptions{std::nullopt, GpibCounter::InProcess, 1});
        ASSERT_NE(p_.transport, nullptr) << kind;
        // Each command comes in two pieces and ends at its carriage return. The first sets the
        // value 2 and the second, without a value, asks for it, so the reply must read 2.
        for (const std::string piece : {"CI1", ",   2\r", "CI1", "\r"}) {
            EXPECT_EQ(p_.transport->Send(piece), LinkResult::Ok) << kind;
        }
        EXPECT_EQ(p_.transport->Receive(p_.reply), LinkResult::Ok) << kind;
        EXPECT_EQ(ReplyInteger16(p_.reply, 6), 2) << kind;
    }
}

TEST_F(GpibTest, DemonstrationOpensTheEchoInsteadOfAGpibLink) {
    p_.link.linkKind = kLinkDemonstration;
    // The options still ask for an in-process counter, but the demonstration kind decides and the
    // echo is opened.
    OpenLink(p_, LinkOptions{std::nullopt, GpibCounter::InProcess, 1});
    EXPECT_EQ(p_.transport->Send("CI1"), LinkResult::Ok);
    EXPECT_EQ(p_.transport->Receive(p_.reply), LinkResult::Ok);
    // The length of 4 keeps the zero byte after the echoed text in the comparison; a plain literal
    // would stop before it.
    EXPECT_EQ(std::string(p_.reply.text.data(), 4), std::string("CI1\0", 4));
}

}  // namespace
