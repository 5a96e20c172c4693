/*
 * Carries out the card's bus calls as commands on one controller line, which the bus owns. A lost
 * line becomes kCardLineLost, while a read without a complete reply becomes kCardTimeout.
 */
#include "link/transport/gpib_controller_card.h"

#include <algorithm>
#include <string>

namespace {

int Status(LinkResult result) {
    return result == LinkResult::Ok ? 0 : kCardLineLost;
}

}  // namespace

GpibControllerBus::GpibControllerBus(std::unique_ptr<GpibControllerLine> line)
    : line_(std::move(line)) {}

int GpibControllerBus::Clear() {
    return Status(line_->Command("ifc"));
}

int GpibControllerBus::Deliver(const std::set<int>& listeners, std::string_view data) {
    for (int address : listeners) {
        // Address must come before Data, since data go to whichever device is current. The first
        // lost line stops the loop, with earlier listeners already served.
        if (line_->Address(address) == LinkResult::Lost || line_->Data(data) == LinkResult::Lost) {
            return kCardLineLost;
        }
    }
    return 0;
}

CardReceived GpibControllerBus::Take(int talker, int maxLength) {
    if (line_->Address(talker) == LinkResult::Lost) {
        return {"", 0, kCardLineLost};
    }
    // The string's size bounds the read, so a negative maxLength becomes 0.
    std::string text(static_cast<size_t>(std::max(maxLength, 0)), ' ');
    size_t stored = 0;
    if (line_->Read(text, stored) == DeviceReply::Missing) {
        return {"", 0, kCardTimeout};
    }
    text.resize(stored);
    return {text, static_cast<int>(stored), 0};
}

std::unique_ptr<BusCard> GpibControllerCard(std::unique_ptr<GpibControllerLine> line) {
    return std::make_unique<BusCard>(std::make_unique<GpibControllerBus>(std::move(line)));
}
