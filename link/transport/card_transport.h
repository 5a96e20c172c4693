#pragma once
// The counter behind a Capital Equipment GPIB card (either chip). The card is driven by bus
// command texts: the counter is made listener for each command piece and talker for each reply.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/link_config.h"
#include "link/transport/card_routines.h"
#include "link/transport/transport.h"

// Interface clear, untalk, unlisten, remote enable: the card takes control of the bus.
constexpr char kCardBusReset[] = "IFC UNT UNL REN";
// The configuration holds the counter's listen address: its bus address plus this.
constexpr int kListenAddressOffset = 32;
constexpr int kCardReadLimit = 50;
constexpr int kCardReplyBlanked = 40;

// The counter's bus address as the two digits the bus texts carry ("00" to "32"), from the
// configured listen address (bus address + 32); nothing for a listen address outside 32 to 64.
std::optional<std::string> CardAddressDigits(int listenAddress);

class CardTransport : public Transport {
  public:
    CardTransport(std::unique_ptr<CardRoutines> card, std::string_view addressDigits);

    // CardSend: the piece as data to the counter, inside the listen text and a closing quote.
    LinkResult Send(std::string_view piece) override;
    // CardReceive: blanks the start of the buffer, makes the counter talk and receives its reply.
    LinkResult Receive(ReplyBuffer& reply) override;

    // "UNL UNT MTA LISTEN nn DATA '": 28 characters, the piece follows.
    const std::string& ListenText() const { return listenText_; }
    // "UNT UNL MLA TALK nn": 19 characters.
    const std::string& TalkText() const { return talkText_; }

  private:
    std::unique_ptr<CardRoutines> card_;
    std::string listenText_;
    std::string talkText_;
};

// CardOpen: initialises the card at the computer's address and resets the bus. A listen address
// the texts cannot carry is Unavailable; a bus reset the card refuses is Lost.
OpenResult<CardTransport> CardOpen(const LinkConfig& link, std::unique_ptr<CardRoutines> card);
