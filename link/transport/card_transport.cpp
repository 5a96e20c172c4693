/*
 * Moves pieces and replies through the card as bus command texts. CardOpen checks the address,
 * initialises the card and resets the bus before a transport exists; the transport then keeps two
 * ready-made texts with the counter's address in them. Send completes the listen text with the
 * piece, while Receive transmits the talk text and then collects the message.
 */
#include "link/transport/card_transport.h"

#include <algorithm>

namespace {

constexpr int kAddressCount = 33;
constexpr int kCardLevel = 0;  // the initialise routine's second argument

constexpr char kListenTemplate[] = "UNL UNT MTA LISTEN    DATA '";
// LISTEN ends at position 17 and the blanks are 18 to 21, so two digits at 19 and 20 leave one
// blank on each side.
constexpr size_t kListenDigitsAt = 19;  // the second of the four blanks after LISTEN
constexpr char kTalkPrefix[] = "UNT UNL MLA TALK ";

}  // namespace

std::optional<std::string> CardAddressDigits(int listenAddress) {
    // Listen address 40 gives 8 and so "08"; 31 gives -1 and 65 gives 33, both refused.
    const int address = listenAddress - kListenAddressOffset;
    if (address < 0 || address >= kAddressCount) {
        return std::nullopt;
    }
    return std::string{static_cast<char>('0' + address / 10),
                       static_cast<char>('0' + address % 10)};
}

CardTransport::CardTransport(std::unique_ptr<CardRoutines> card, std::string_view addressDigits)
    : card_(std::move(card)), listenText_(kListenTemplate), talkText_(kTalkPrefix) {
    listenText_.replace(kListenDigitsAt, addressDigits.size(), addressDigits);
    talkText_ += addressDigits;
}

LinkResult CardTransport::Send(std::string_view piece) {
    const std::string text = listenText_ + std::string(piece) + "'";
    return card_->Transmit(text) == 0 ? LinkResult::Ok : LinkResult::Lost;
}

LinkResult CardTransport::Receive(ReplyBuffer& reply) {
    // Clears the previous reply before anything can fail. A 12-character reply leaves blanks from
    // 12 to 39; positions from 40 on keep what they held.
    std::fill_n(reply.text.begin(), kCardReplyBlanked, ' ');
    if (card_->Transmit(talkText_) != 0) {
        return LinkResult::Lost;
    }
    const CardReceived received = card_->Receive(kCardReadLimit);
    if (received.status != 0) {
        return LinkResult::Lost;
    }
    std::copy_n(received.text.begin(), std::min<size_t>(received.text.size(), kCardReadLimit),
                reply.text.begin());
    return LinkResult::Ok;
}

OpenResult<CardTransport> CardOpen(const LinkConfig& link, std::unique_ptr<CardRoutines> card) {
    const std::optional<std::string> digits = CardAddressDigits(link.counterListenAddress);
    if (!digits) {
        return OpenFailure{OpenFailureKind::Unavailable,
                           {"The counter's GPIB listen address in QL785.CFG is " +
                            std::to_string(link.counterListenAddress) +
                            "; it must be 32 to 64 (the counter's address + 32). Rerun QL5CON."}};
    }
    card->Initialise(link.computerAddress, kCardLevel);
    if (card->Transmit(kCardBusReset) != 0) {
        return OpenFailure{OpenFailureKind::Lost, {}};
    }
    return std::make_unique<CardTransport>(std::move(card), *digits);
}
