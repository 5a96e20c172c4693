/*
 * Stands in for GPIB hardware by routing bytes to device objects held in memory. Both buses own
 * their devices and reduce each transfer to a Listen or Talk call, turning a refusal or silence
 * into the status codes of their interface. One finds a device by a descriptor looked up from its
 * name, the other directly by its address.
 */
#include "link/transport/sim_gpib.h"

#include <algorithm>

bool SimCounterDevice::Listen(std::string_view bytes) {
    counter_.Feed(bytes);
    return true;
}

SimGpibDevice& SimNiBus::Attach(const std::string& name, std::unique_ptr<SimGpibDevice> device) {
    // The size before the push is the new device's index: the first gets 0, the second 1.
    // Attaching a name again points it to the newer device.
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
    return target != nullptr && target->Listen(bytes) ? kNiComplete : kNiError;
}

NiReadResult SimNiBus::Read(int device, std::span<char> buffer) {
    SimGpibDevice* talker = Device(device);
    const std::optional<std::string> message = talker ? talker->Talk() : std::nullopt;
    if (!message) {
        return {kNiError | kNiTimeout, 0};
    }
    // Talk has already handed the message over, so whatever exceeds the buffer is not kept for a
    // later read.
    const size_t count = std::min(message->size(), buffer.size());
    std::copy_n(message->begin(), count, buffer.begin());
    return {kNiEnd | kNiComplete, static_cast<int>(count)};
}

SimGpibDevice& SimulatedBus::Attach(int address, std::unique_ptr<SimGpibDevice> device) {
    // The reference is taken before the move empties the pointer.
    SimGpibDevice& attached = *device;
    devices_[address] = std::move(device);
    return attached;
}

int SimulatedBus::Deliver(const std::set<int>& listeners, std::string_view data) {
    bool heard = false;
    for (int address : listeners) {
        const auto device = devices_.find(address);
        if (device == devices_.end()) {
            continue;
        }
        if (!device->second->Listen(data)) {
            // Listeners are served in ascending address order; those before the refusing one have
            // already taken the data.
            return kCardRefused;
        }
        heard = true;
    }
    return heard ? 0 : kCardNoDevice;
}

CardReceived SimulatedBus::Take(int talker, int maxLength) {
    const auto device = devices_.find(talker);
    std::optional<std::string> message =
        device == devices_.end() ? std::nullopt : device->second->Talk();
    if (!message) {
        return {"", 0, kCardTimeout};
    }
    // A negative limit becomes 0 before the cast, which would otherwise turn it into a huge size;
    // a limit of 5 cuts 8 characters to 5.
    message->resize(std::min(message->size(), static_cast<size_t>(std::max(maxLength, 0))));
    return {*message, static_cast<int>(message->size()), 0};
}
