#pragma once
// A transport that passes everything on to the serial line and counts the characters that
// cross it: of a piece, every character but blanks (the line does not send them); of a reply,
// its text and the carriage return that ended it. It also adds up the time spent in the line's
// operations, so that what is left of a run is the program's own time.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "link/transport/transport.h"

class CountingTransport : public Transport {
  public:
    explicit CountingTransport(std::unique_ptr<Transport> line) : line_(std::move(line)) {}

    LinkResult Send(std::string_view piece) override;
    LinkResult Receive(ReplyBuffer& reply) override;

    int64_t BytesSent() const { return sent_; }
    int64_t BytesReceived() const { return received_; }
    int64_t Replies() const { return replies_; }
    std::chrono::steady_clock::duration TimeOnLine() const { return onLine_; }

  private:
    std::unique_ptr<Transport> line_;
    int64_t sent_ = 0;
    int64_t received_ = 0;
    int64_t replies_ = 0;
    std::chrono::steady_clock::duration onLine_{};
};
