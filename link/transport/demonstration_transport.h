#pragma once
// Demonstration mode: no counter, and nothing leaves the computer. A piece sent is copied into
// the start of the program's reply buffer, so that the reply read after it finds the piece
// itself: a query's last piece is "\r", so every query reads 0, and a scan's point query reads
// the point number.

#include <string_view>

#include "link/transport/reply_buffer.h"
#include "link/transport/transport.h"

class DemonstrationTransport : public Transport {
  public:
    // `reply` is the buffer that every reply read fills (the program's own).
    explicit DemonstrationTransport(ReplyBuffer& reply) : reply_(reply) {}

    // The piece, a NUL, and blanks up to the piece limit.
    LinkResult Send(std::string_view piece) override;
    // Leaves the buffer holding the echo of the last piece.
    LinkResult Receive(ReplyBuffer& reply) override;

  private:
    ReplyBuffer& reply_;
};
