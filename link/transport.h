#pragma once
// One way of moving command pieces to the counter and replies back. The command channel picks the
// transport by link kind; each real transport has a simulated twin for tests.

#include <string_view>

#include "link/reply_buffer.h"

enum class LinkResult { Ok, Lost };

class Transport {
  public:
    virtual ~Transport() = default;
    // Sends the characters of one piece (already cut at its NUL). Each transport applies its own
    // rules (the serial line drops blanks, GPIB sends them).
    virtual LinkResult Send(std::string_view piece) = 0;
    // Reads one reply into the buffer, filling only the positions the transport uses.
    virtual LinkResult Receive(ReplyBuffer& reply) = 0;
};
