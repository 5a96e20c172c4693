/*
 * Computes when bytes would arrive and leave at line speed, keeping one running time for each
 * direction. The time Arrive returns can serve as the earliest time for Queue, which stamps each
 * reply byte with its due time for TakeDue and NextDue.
 */
#include "sim/wire_pacer.h"

#include <algorithm>
#include <cmath>

namespace {

// A character on the line: start bit, 8 data bits, 2 stop bits.
constexpr double kBitsPerCharacter = 11;
constexpr double kBaud = 19200;

}  // namespace

WirePacer::WirePacer(WireTiming timing)
    : byteMicros_(timing == WireTiming::Baud19200 ? kBitsPerCharacter / kBaud * 1e6 : 0) {}

int64_t WirePacer::Arrive(int64_t now, size_t count) {
    // Fractions stay in the running time, so rounding errors do not add up: at 572.9 us a byte,
    // two bytes read at 0 arrive at 1146.
    lineFreeIn_ = std::max(lineFreeIn_, static_cast<double>(now)) + count * byteMicros_;
    return static_cast<int64_t>(std::ceil(lineFreeIn_));
}

void WirePacer::Queue(std::string_view bytes, int64_t earliest) {
    for (char c : bytes) {
        lineFreeOut_ = std::max(lineFreeOut_, static_cast<double>(earliest)) + byteMicros_;
        queue_.emplace_back(lineFreeOut_, c);
    }
}

std::string WirePacer::TakeDue(int64_t now) {
    std::string due;
    while (!queue_.empty() && queue_.front().first <= static_cast<double>(now)) {
        due += queue_.front().second;
        queue_.pop_front();
    }
    return due;
}

std::optional<int64_t> WirePacer::NextDue() const {
    if (queue_.empty()) {
        return std::nullopt;
    }
    // Rounded up, so that TakeDue at this time finds the byte due.
    return static_cast<int64_t>(std::ceil(queue_.front().first));
}
