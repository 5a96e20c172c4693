/*
 * Carries out the card's bus texts on a USB-GPIB controller line. Transmit parses a text and runs
 * its commands in order, mostly just recording who talks and who listens. That record lasts
 * between calls, which is how the TALK of one Transmit names the device that a later Receive
 * reads.
 */
#include "link/transport/gpib_controller_card.h"

#include <algorithm>
#include <vector>

namespace {

int Status(LinkResult result) {
    return result == LinkResult::Ok ? 0 : kControllerCardFailed;
}

}  // namespace

GpibControllerCard::GpibControllerCard(std::unique_ptr<GpibControllerLine> line)
    : line_(std::move(line)) {}

void GpibControllerCard::Initialise(int /*computerAddress*/, int /*level*/) {}

int GpibControllerCard::Transmit(std::string_view text) {
    // The whole text is parsed before its first command runs, so a malformed one changes nothing;
    // a command that fails later leaves the earlier ones done.
    const std::optional<std::vector<BusCommand>> commands = ParseBusText(text);
    if (!commands) {
        return kControllerCardFailed;
    }
    for (const BusCommand& command : *commands) {
        if (const int status = Execute(command); status != 0) {
            return status;
        }
    }
    return 0;
}

int GpibControllerCard::Execute(const BusCommand& command) {
    const std::string& word = command.word;
    if (word == "IFC") {
        listener_.reset();
        talker_.reset();
        computerTalks_ = computerListens_ = false;
        return Status(line_->Command("ifc"));
    }
    if (word == "UNT" || word == "MTA") {
        talker_.reset();
        computerTalks_ = word == "MTA";
    } else if (word == "UNL") {
        listener_.reset();
        computerListens_ = false;
    } else if (word == "MLA") {
        computerListens_ = true;
    } else if (word == "LISTEN") {
        listener_ = command.address;
    } else if (word == "TALK") {
        talker_ = command.address;
        computerTalks_ = false;
    } else if (word == "DATA") {
        // Data need an earlier MTA and LISTEN: after "MTA LISTEN 08" the listener is 8, and the
        // line is switched to it before the bytes go out.
        if (!computerTalks_ || !listener_) {
            return kControllerCardFailed;
        }
        return line_->Address(*listener_) == LinkResult::Ok ? Status(line_->Data(command.data))
                                                            : kControllerCardFailed;
    }
    return 0;  // REN
}

CardReceived GpibControllerCard::Receive(int maxLength) {
    if (!computerListens_ || !talker_ || line_->Address(*talker_) == LinkResult::Lost) {
        return {"", 0, kControllerCardFailed};
    }
    // The size of this string is the limit Read obeys, and a negative length becomes 0. Characters
    // beyond it are still taken off the line up to the carriage return.
    std::string text(static_cast<size_t>(std::max(maxLength, 0)), ' ');
    size_t stored = 0;
    if (line_->Read(text, stored) == DeviceReply::Missing) {
        return {"", 0, kControllerCardFailed};
    }
    text.resize(stored);
    return {text, static_cast<int>(stored), 0};
}
