/*
 * Simulates GPIB in memory in two forms: a driver that reaches a device by descriptor, and a card
 * that carries out bus texts. Both own the devices attached to them and exchange data through
 * Listen and Talk. The card keeps its addressing between calls, so a text must first make the
 * computer talk and a device listen before data is delivered, and make a device talk and the
 * computer listen before Receive gets a message.
 */
#include "link/transport/sim_gpib.h"

#include <algorithm>

bool SimCounterDevice::Listen(std::string_view bytes) {
    counter_.Feed(bytes);
    return true;
}

SimGpibDevice& SimNiBus::Attach(const std::string& name, std::unique_ptr<SimGpibDevice> device) {
    // The descriptor is the index the device is about to get, so it is noted before the push.
    // Attaching a name again points it to the new device, while the earlier one stays reachable by
    // its old descriptor.
    names_[name] = static_cast<int>(devices_.size());
    devices_.push_back(std::move(device));
    return *devices_.back();
}

int SimNiBus::Find(const std::string& name) {
    const auto found = names_.find(name);
    return found == names_.end() ? -1 : found->second;
}

SimGpibDevice* SimNiBus::Device(int descriptor) const {
    if (descriptor < 0 || descriptor >= static_cast<int>(devices_.size())) {
        return nullptr;
    }
    return devices_[static_cast<size_t>(descriptor)].get();
}

int SimNiBus::Write(int device, std::string_view bytes) {
    SimGpibDevice* target = Device(device);
    // An unknown descriptor and a device that refuses the bytes give the same error status.
    return target != nullptr && target->Listen(bytes) ? kNiComplete : kNiError;
}

NiReadResult SimNiBus::Read(int device, std::span<char> buffer) {
    SimGpibDevice* talker = Device(device);
    const std::optional<std::string> message = talker ? talker->Talk() : std::nullopt;
    if (!message) {
        return {kNiError | kNiTimeout, 0};
    }
    // What does not fit is dropped: of a 60-character message read into 50 positions, 50 are
    // stored and the other 10 are not kept for the next read.
    const size_t count = std::min(message->size(), buffer.size());
    std::copy_n(message->begin(), count, buffer.begin());
    return {kNiEnd | kNiComplete, static_cast<int>(count)};
}

SimGpibDevice& SimulatedCard::Attach(int address, std::unique_ptr<SimGpibDevice> device) {
    // The reference is taken before the move, which leaves `device` empty. Attaching at an address
    // already in use destroys the earlier device, and references to it with it.
    SimGpibDevice& attached = *device;
    devices_[address] = std::move(device);
    return attached;
}

// Attached devices stay; only the addressing starts afresh.
void SimulatedCard::Initialise(int computerAddress, int /*level*/) {
    computerAddress_ = computerAddress;
    ClearAddressing();
}

void SimulatedCard::ClearAddressing() {
    listeners_.clear();
    talker_.reset();
    computerTalks_ = false;
    computerListens_ = false;
}

int SimulatedCard::Transmit(std::string_view text) {
    // The whole text is parsed before anything is carried out, so a syntax error changes no
    // addressing. A command that fails later ends the text there, and what the commands before it
    // did remains.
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

int SimulatedCard::Execute(const BusCommand& command) {
    const std::string& word = command.word;
    if (word == "IFC") {
        ClearAddressing();
    } else if (word == "UNT") {
        talker_.reset();
        computerTalks_ = false;
    } else if (word == "UNL") {
        listeners_.clear();
        computerListens_ = false;
    } else if (word == "MTA") {
        // There is one talker at a time: MTA takes the role from a device, and TALK takes it from
        // the computer.
        talker_.reset();
        computerTalks_ = true;
    } else if (word == "MLA") {
        computerListens_ = true;
    } else if (word == "LISTEN" || word == "TALK") {
        return AddressDevice(command);
    } else if (word == "DATA") {
        return Deliver(command.data);
    }
    return 0;  // REN: the simulated devices are always remote
}

int SimulatedCard::AddressDevice(const BusCommand& command) {
    // Checked before any state changes. Deliver and Receive index devices_ by the stored addresses
    // without checking again, so an address with no device must not get in.
    if (!devices_.contains(command.address)) {
        return kCardNoDevice;
    }
    if (command.word == "LISTEN") {
        listeners_.insert(command.address);
    } else {
        talker_ = command.address;
        computerTalks_ = false;
    }
    return 0;
}

int SimulatedCard::Deliver(std::string_view data) {
    if (!computerTalks_ || listeners_.empty()) {
        return kCardNotAddressed;
    }
    // The first refusal ends the delivery; listeners served before it have already taken the data.
    for (int address : listeners_) {
        if (!devices_[address]->Listen(data)) {
            return kCardRefused;
        }
    }
    return 0;
}

CardReceived SimulatedCard::Receive(int maxLength) {
    if (!computerListens_ || !talker_) {
        return {"", 0, kCardNotAddressed};
    }
    std::optional<std::string> message = devices_[*talker_]->Talk();
    if (!message) {
        return {"", 0, kCardTimeout};
    }
    // A negative limit counts as 0. Cast to size_t directly, -1 would become a huge number and cut
    // nothing. The device has already talked by now, so the part cut off is gone.
    message->resize(std::min(message->size(), static_cast<size_t>(std::max(maxLength, 0))));
    return {*message, static_cast<int>(message->size()), 0};
}
