#pragma once
// Emulating the 19200-baud serial line on a link that has no speed of its own (a pseudo-
// terminal): every character takes 11 bit times, a reply starts no earlier than the last byte
// of its command would have arrived, and reply bytes leave one character time apart.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

enum class WireTiming { Instant, Baud19200 };

class WirePacer {
  public:
    explicit WirePacer(WireTiming timing);

    // `count` bytes were read at `now` (microseconds): when the last of them would have arrived.
    int64_t Arrive(int64_t now, size_t count);
    // Reply bytes that may start leaving at `earliest`.
    void Queue(std::string_view bytes, int64_t earliest);
    // The queued bytes whose time has come by `now`, in order.
    std::string TakeDue(int64_t now);
    // When the next queued byte is due; nothing when the queue is empty.
    std::optional<int64_t> NextDue() const;
    // How many bytes are queued.
    size_t Queued() const { return queue_.size(); }

  private:
    double byteMicros_;
    double lineFreeIn_ = 0;   // when the incoming line is free after the last byte read
    double lineFreeOut_ = 0;  // when the outgoing line is free after the last byte queued
    std::deque<std::pair<double, char>> queue_;
};
