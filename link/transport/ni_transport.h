#pragma once
// The counter as a named device of a National Instruments GPIB board: commands are written to
// it as they are, blanks included, and replies read from it.

#include <memory>
#include <string_view>

#include "link/transport/ni488.h"
#include "link/transport/transport.h"

// The name given to the counter's address in the board's configuration.
constexpr char kCounterDeviceName[] = "QL530";

// The most a reply read takes, and how much of the reply buffer is blanked before it.
constexpr int kNiReadLimit = 50;
constexpr int kNiReplyBlanked = 20;

class NiTransport : public Transport {
  public:
    NiTransport(std::unique_ptr<Ni488> driver, int device);

    // NiSend: exactly the piece's characters; a status word with the error bit is a lost link.
    LinkResult Send(std::string_view piece) override;
    // NiReceive: blanks the start of the buffer and reads into it. A failed or empty read is not
    // detected (the blanks then read as 0), so this never reports a lost link.
    LinkResult Receive(ReplyBuffer& reply) override;

  private:
    std::unique_ptr<Ni488> driver_;
    int device_;
};

// NiOpen: finds the counter on the bus. When the driver does not know its name the failure is
// CounterNotFound with "Cannot Find QL530; rerun IBCONF".
OpenResult<NiTransport> NiOpen(std::unique_ptr<Ni488> driver);
