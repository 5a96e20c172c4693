#pragma once
// Simulated GPIB hardware for running the program and its tests without a board: devices on a
// bus, a National Instruments driver that finds them by name, and a Capital Equipment card that
// executes bus command texts against them by address.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "link/transport/bus_text.h"
#include "link/transport/card_routines.h"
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

// Status words of the simulated card.
constexpr int kCardSyntaxError = 1;   // a text it cannot parse
constexpr int kCardNoDevice = 2;      // LISTEN or TALK of an address where no device is
constexpr int kCardNotAddressed = 3;  // data without listeners, a receive without a talker
constexpr int kCardRefused = 4;       // a listener did not take the data
constexpr int kCardTimeout = 5;       // the talker had nothing to say

// A Capital Equipment card. Executes bus command texts (see bus_text.h); a text is parsed whole
// before any of it is executed.
class SimulatedCard : public CardRoutines {
  public:
    SimGpibDevice& Attach(int address, std::unique_ptr<SimGpibDevice> device);

    void Initialise(int computerAddress, int level) override;
    int Transmit(std::string_view text) override;
    CardReceived Receive(int maxLength) override;

    int ComputerAddress() const { return computerAddress_; }

  private:
    int Execute(const BusCommand& command);
    int AddressDevice(const BusCommand& command);  // LISTEN nn, TALK nn
    int Deliver(std::string_view data);            // DATA '...' to every listener
    void ClearAddressing();

    std::map<int, std::unique_ptr<SimGpibDevice>> devices_;
    int computerAddress_ = 0;
    std::set<int> listeners_;
    std::optional<int> talker_;
    bool computerTalks_ = false;
    bool computerListens_ = false;
};
