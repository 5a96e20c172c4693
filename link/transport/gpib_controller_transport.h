#pragma once
// Link kind 2 through a USB-GPIB controller on a serial device instead of the National
// Instruments board: each command piece goes to the counter as data, blanks included, and each
// reply is read from it as the board's read stores it.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "link/transport/gpib_controller_line.h"
#include "link/transport/transport.h"

class GpibControllerTransport : public Transport {
  public:
    explicit GpibControllerTransport(std::unique_ptr<GpibControllerLine> line);

    // The piece's characters, blanks included, as one data line.
    LinkResult Send(std::string_view piece) override;
    // Blanks the first kNiReplyBlanked positions and reads the counter's reply up to its carriage
    // return into at most kNiReadLimit positions. When it does not come, the controller is asked
    // for its version: an answer means the counter did not talk, and the reply is what came (a
    // failed board read is not noticed either); no answer means the controller is gone, a lost
    // link.
    LinkResult Receive(ReplyBuffer& reply) override;
    // What the controller had sent unasked before a reply was read (see GpibControllerLine::Read).
    std::string TakeStrayBytes() override;
    std::string WhyLost() const override;

  private:
    std::unique_ptr<GpibControllerLine> line_;
};

// Opens the controller's line with the counter at `address` (see GpibControllerLineOpen), then
// checks that the counter answers a query ("CM", which changes nothing): when no device answers
// at the address, the failure is Unavailable with a line naming the address and the device.
OpenResult<GpibControllerTransport> GpibControllerOpen(
    const std::string& device, int address, std::chrono::milliseconds budget = kSerialReplyBudget);
