#pragma once
// The Capital Equipment card's routines as one interpreter of its bus command texts (see
// bus_text.h), over a bus that carries out what the texts address: the devices of a simulated
// bus, or a USB-GPIB controller on a real one. The card keeps the addressing state itself, as the
// card's own routines do: who talks (a device, the computer, or nobody) and who listens (any
// number of devices, and the computer). Addressing is not answered on the bus, so a LISTEN or
// TALK of an address where no device is succeeds; the transfer that follows is what fails.

#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "link/transport/bus_text.h"
#include "link/transport/card_routines.h"

// The card's status words.
constexpr int kCardSyntaxError = 1;   // a text it cannot parse
constexpr int kCardNoDevice = 2;      // data to listeners none of which is on the bus
constexpr int kCardNotAddressed = 3;  // data without listeners, a receive without a talker
constexpr int kCardRefused = 4;       // a listener did not take the data
constexpr int kCardTimeout = 5;       // the talker had nothing to say
constexpr int kCardLineLost = 6;      // the line to the bus's controller stopped taking bytes

// What carries the card's transfers out: each call answers a status word of the card.
class CardBus {
  public:
    virtual ~CardBus() = default;
    // Interface clear: every device leaves its addressed state.
    virtual int Clear() = 0;
    // The computer talks `data` to the addressed listeners (at least one).
    virtual int Deliver(const std::set<int>& listeners, std::string_view data) = 0;
    // The addressed talker's message to the computer, at most `maxLength` characters.
    virtual CardReceived Take(int talker, int maxLength) = 0;
};

// A text is parsed whole before any of it is carried out, and its words run in order until one
// fails.
class BusCard : public CardRoutines {
  public:
    explicit BusCard(std::unique_ptr<CardBus> bus);

    void Initialise(int computerAddress, int level) override;
    int Transmit(std::string_view text) override;
    CardReceived Receive(int maxLength) override;

    int ComputerAddress() const { return computerAddress_; }

  private:
    int Execute(const BusCommand& command);
    void ClearAddressing();

    std::unique_ptr<CardBus> bus_;
    int computerAddress_ = 0;
    std::set<int> listeners_;
    std::optional<int> talker_;
    bool computerTalks_ = false;
    bool computerListens_ = false;
};
