#pragma once
// The Capital Equipment card's routines carried out by a USB-GPIB controller, so that link kinds
// 3 and 5 reach a counter on a real bus: each bus command text is executed word by word with the
// controller's commands. The controller addresses the device and itself around every transfer,
// so UNT, UNL, MTA and MLA only keep track of who talks and listens; IFC is its interface clear;
// REN needs nothing, as the controller holds remote enable while it is in charge of the bus;
// LISTEN and TALK choose the device it writes to and reads from (one at a time); DATA is a data
// line. A receive reads the talker up to its carriage return, which ends every reply of the
// counter.

#include <memory>
#include <optional>
#include <string_view>

#include "link/transport/bus_text.h"
#include "link/transport/card_routines.h"
#include "link/transport/gpib_controller_line.h"

// The status of every routine that did not succeed: a text that is not a bus command text,
// data without a listener, a receive without a talker, a line the controller stopped taking, a
// talker that did not answer.
constexpr int kControllerCardFailed = 1;

class GpibControllerCard : public CardRoutines {
  public:
    explicit GpibControllerCard(std::unique_ptr<GpibControllerLine> line);

    // The controller has its own place on the bus; the computer's address is not needed.
    void Initialise(int computerAddress, int level) override;
    int Transmit(std::string_view text) override;
    CardReceived Receive(int maxLength) override;

  private:
    int Execute(const BusCommand& command);

    std::unique_ptr<GpibControllerLine> line_;
    std::optional<int> listener_;
    std::optional<int> talker_;
    bool computerTalks_ = false;
    bool computerListens_ = false;
};
