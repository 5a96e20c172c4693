#include "link/transport/bus_card.h"

#include <vector>

BusCard::BusCard(std::unique_ptr<CardBus> bus) : bus_(std::move(bus)) {}

void BusCard::Initialise(int computerAddress, int /*level*/) {
    computerAddress_ = computerAddress;
    ClearAddressing();
}

void BusCard::ClearAddressing() {
    listeners_.clear();
    talker_.reset();
    computerTalks_ = false;
    computerListens_ = false;
}

int BusCard::Transmit(std::string_view text) {
    const std::optional<std::vector<BusCommand>> commands = ParseBusText(text);
    if (!commands) {
        return kCardSyntaxError;
    }
    for (const BusCommand& command : *commands) {
        if (const int status = Execute(command); status != 0) {
            return status;
        }
    }
    return 0;
}

// A device made talker stops the computer talking and the other way round; listeners are added
// until an unlisten (or an interface clear) takes them all away.
int BusCard::Execute(const BusCommand& command) {
    const std::string& word = command.word;
    if (word == "IFC") {
        ClearAddressing();
        return bus_->Clear();
    }
    if (word == "UNT" || word == "MTA") {
        talker_.reset();
        computerTalks_ = word == "MTA";
    } else if (word == "UNL") {
        listeners_.clear();
        computerListens_ = false;
    } else if (word == "MLA") {
        computerListens_ = true;
    } else if (word == "LISTEN") {
        listeners_.insert(command.address);
    } else if (word == "TALK") {
        talker_ = command.address;
        computerTalks_ = false;
    } else if (word == "DATA") {
        if (!computerTalks_ || listeners_.empty()) {
            return kCardNotAddressed;
        }
        return bus_->Deliver(listeners_, command.data);
    }
    return 0;  // REN: whoever controls the bus holds remote enable already
}

CardReceived BusCard::Receive(int maxLength) {
    if (!computerListens_ || !talker_) {
        return {"", 0, kCardNotAddressed};
    }
    return bus_->Take(*talker_, maxLength);
}
