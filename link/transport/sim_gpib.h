#pragma once
// Simulated GPIB hardware for running the program and its tests without a board: devices on a
// bus, a National Instruments driver that finds them by name, and the bus by address that a
// Capital Equipment card (bus_card.h) carries its bus command texts out on.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "link/transport/bus_card.h"
#include "link/transport/ni488.h"
#include "sim/counter.h"

class SimGpibDevice {
  public:
    virtual ~SimGpibDevice() = default;
    // Data sent to the device as listener; false when it does not take them.
    virtual bool Listen(std::string_view bytes) = 0;
    // The device's message as talker; nothing when it has nothing to say.
    virtual std::optional<std::string> Talk() = 0;
};

// The simulated counter on the bus: it answers a query with one reply line. It runs on the clock
// that `nowMicros` reads (microseconds), which should be the program's own, so that a run on a
// virtual clock finishes the same scan points every time.
class SimCounterDevice : public SimGpibDevice {
  public:
    SimCounterDevice(std::function<int64_t()> nowMicros, std::optional<uint64_t> seed)
        : clock_(std::move(nowMicros)), counter_(clock_, seed) {}
    bool Listen(std::string_view bytes) override;
    std::optional<std::string> Talk() override { return counter_.TakeReplyLine(); }

  private:
    FunctionSimClock clock_;
    SimulatedCounter counter_;
};

// A National Instruments driver whose devices are the ones attached by name; a descriptor is the
// device's place in attachment order.
class SimNiBus : public Ni488 {
  public:
    SimGpibDevice& Attach(const std::string& name, std::unique_ptr<SimGpibDevice> device);

    int Find(const std::string& name) override;
    // Error status for an unknown descriptor or a device that does not take the bytes.
    int Write(int device, std::string_view bytes) override;
    // A silent device times out: error and time-out status, nothing stored.
    NiReadResult Read(int device, std::span<char> buffer) override;

  private:
    SimGpibDevice* Device(int descriptor) const;

    std::map<std::string, int> names_;
    std::vector<std::unique_ptr<SimGpibDevice>> devices_;
};

// The devices of a bus by their addresses, as the card reaches them: a device on the bus takes
// the data it is sent as listener and answers as talker; an address where no device is takes
// no part in a transfer, so data to it alone find no listener and a read from it times out.
class SimulatedBus : public CardBus {
  public:
    SimGpibDevice& Attach(int address, std::unique_ptr<SimGpibDevice> device);

    int Clear() override { return 0; }
    int Deliver(const std::set<int>& listeners, std::string_view data) override;
    CardReceived Take(int talker, int maxLength) override;

  private:
    std::map<int, std::unique_ptr<SimGpibDevice>> devices_;
};
