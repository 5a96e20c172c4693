#pragma once
#include <functional>
// One way of moving command pieces to the counter and replies back. OpenLink picks the transport
// by link kind, demonstration mode included; each real transport has a simulated twin for tests.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/transport/reply_buffer.h"

// A command piece holds at most this many characters before its NUL.
constexpr size_t kPieceLimit = 20;

enum class LinkResult { Ok, Lost };

// Why a link could not be opened at start-up.
enum class OpenFailureKind {
    Unavailable,      // no such device, no GPIB library, an address the link cannot use
    CounterNotFound,  // the GPIB driver does not know the counter's name
    Lost,             // the link opened but the bus refused its first command
};

struct OpenFailure {
    OpenFailureKind kind = OpenFailureKind::Unavailable;
    std::vector<std::string> lines;  // what to tell the user, one line each
};

// An opened transport (or driver), or why there is none.
template <class T>
struct OpenResult {
    std::unique_ptr<T> opened;  // null when the link could not be opened
    OpenFailure failure;        // why, when `opened` is null

    OpenResult(std::unique_ptr<T> t) : opened(std::move(t)) {}  // NOLINT: implicit by design
    OpenResult(OpenFailure f) : failure(std::move(f)) {}        // NOLINT: implicit by design
};

class Transport;

// An opened transport of a kind as a Transport, or the same failure.
template <class T>
OpenResult<Transport> Widen(OpenResult<T> result) {
    if (result.opened) {
        return std::unique_ptr<Transport>(std::move(result.opened));
    }
    return result.failure;
}

struct LineWaitWork {
    int descriptor = -1;
    std::function<void()> work;
};

class Transport {
  public:
    virtual ~Transport() = default;
    // Sends the characters of one piece (already cut at its NUL). Each transport applies its own
    // rules (the serial line drops blanks, GPIB sends them).
    virtual LinkResult Send(std::string_view piece) = 0;
    // Reads one reply into the buffer, filling only the positions the transport uses.
    virtual LinkResult Receive(ReplyBuffer& reply) = 0;
    // The bytes the last command line found waiting on the link and dropped, since they could
    // not be its answer; empty once taken. Links that hand out each reply apart (the GPIB board
    // and card) have none.
    virtual std::string TakeStrayBytes() { return {}; }
    // What the link knows of why it was lost, for the user ("the connection was reset"); empty
    // when it knows nothing more than that the counter did not answer.
    virtual std::string WhyLost() const { return {}; }
    // Work to do while the transport waits for its line: `work` runs whenever `descriptor`
    // becomes readable (the command server answering queries while a reply is on its way).
    // Transports that do not wait on a descriptor of their own do nothing with it.
    virtual void WorkWhileWaiting(const LineWaitWork& work) { (void)work; }
};

// How a network line that was lost says so.
constexpr char kConnectionReset[] = "the connection was reset";
// How a line that sends and sends but never ends a reply says so.
constexpr char kLineFloods[] = "characters keep coming without a carriage return";
