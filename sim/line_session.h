#pragma once
// What ql530-sim does with the bytes of its line, apart from reading and writing them: command
// bytes go to the counter (or to a GPIB controller in front of it), its replies are paced like
// the serial line (when asked) and held until the line takes them, and the front panel changes
// now and then.
//
// The replies held are bounded. While kMaxPendingOutput bytes or more wait to leave, no further
// command line is taken, as a real device whose output buffer is full stops reading its input:
// a client that writes queries and never reads finds its writes blocked once the line's own
// buffers are full, instead of the simulator growing without end. The bytes held never exceed
// kMaxPendingOutput plus the replies to one command line (the counter keeps 256 characters of a
// line, so at most 86 queries of eleven reply bytes each).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "sim/counter.h"
#include "sim/gpib_controller.h"
#include "sim/line_log.h"
#include "sim/wire_pacer.h"

struct ServeSetup {
    WireTiming wireTiming = WireTiming::Instant;
    std::optional<double> frontPanelEverySeconds;
    uint64_t frontPanelSeed = 0;
    // Leave the line as an unplugged cable would, on receiving this many command lines, without
    // answering the last one.
    std::optional<long> hangUpAfterLines;
    // Serve a GPIB controller's protocol, with the counter on its bus at this address, instead
    // of the counter's own serial line (see gpib_controller.h).
    std::optional<int> gpibControllerAddress;
};

// About two seconds of replies at 19200 baud; a client that reads each reply before it sends the
// next query never comes near it.
constexpr size_t kMaxPendingOutput = 4096;

class LineSession {
  public:
    LineSession(SimulatedCounter& counter, LineLog& log, const ServeSetup& setup, int64_t now);

    // Brings the counter and the front panel up to `now`; the replies whose time has come join
    // the unsent ones.
    void Tick(int64_t now);
    // Command bytes read from the line, taken as if they arrived at `now`: how many were taken.
    // The rest are to be offered again once the line has taken replies.
    size_t Receive(int64_t now, std::string_view bytes);

    // Replies whose time has come and that the line has not taken yet.
    std::string_view Unsent() const { return unsent_; }
    // The line took the first `count` unsent bytes.
    void Sent(size_t count) { unsent_.erase(0, count); }
    // Reply bytes not yet taken by the line, paced or unsent.
    size_t PendingOutput() const { return pacer_.Queued() + unsent_.size(); }

    // The earliest of: the next reply byte due, the scan's next point, the next front-panel
    // change; nothing when none is coming.
    std::optional<int64_t> NextWake() const;
    bool HungUp() const { return hungUp_; }

  private:
    size_t PieceLength(std::string_view bytes) const;
    bool EndsLine(std::string_view piece) const;
    void TakeCommandPiece(int64_t now, std::string_view piece);

    SimulatedCounter& counter_;
    std::optional<SimGpibController> controller_;  // in front of the counter, when served
    LineLog& log_;
    WirePacer pacer_;
    std::mt19937_64 random_;
    int64_t frontPanelPeriod_ = 0;
    std::optional<int64_t> nextFrontPanel_;
    std::string unsent_;
    std::optional<long> linesLeft_;
    bool hungUp_ = false;
};
