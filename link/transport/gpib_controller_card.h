#pragma once
// The bus of a USB-GPIB controller as the Capital Equipment card's bus, so that link kinds 3 and
// 5 reach a counter on a real bus: the card (bus_card.h) keeps who talks and listens, and each
// transfer becomes the controller's commands. The controller addresses the device and itself
// around every transfer, so nothing goes out for the addressing words; IFC is its interface
// clear; data go to each listener in turn as a data line at its address; a receive reads the
// talker up to its carriage return, which ends every reply of the counter. The controller does
// not say whether a device took the data, so data to an address where no device is go out
// unanswered; the read that follows times out.

#include <memory>
#include <set>
#include <string_view>

#include "link/transport/bus_card.h"
#include "link/transport/gpib_controller_line.h"

class GpibControllerBus : public CardBus {
  public:
    explicit GpibControllerBus(std::unique_ptr<GpibControllerLine> line);

    int Clear() override;
    int Deliver(const std::set<int>& listeners, std::string_view data) override;
    CardReceived Take(int talker, int maxLength) override;

  private:
    std::unique_ptr<GpibControllerLine> line_;
};

// The card on the controller's bus.
std::unique_ptr<BusCard> GpibControllerCard(std::unique_ptr<GpibControllerLine> line);
