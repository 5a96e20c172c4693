#pragma once
// The counter on a serial line at 19200 baud, 8 data bits, no parity, 2 stop bits, no flow
// control. Works on real ports, USB adapters and pseudo-terminals alike.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/link_config.h"
#include "link/transport/serial_line.h"
#include "link/transport/transport.h"

// How long one whole reply may take, from the start of the read to its carriage return: the
// counter answers within milliseconds and a reply is a few characters of 0.57 ms each, so a
// second means the counter or the cable is gone. The same limit applies to a send that the
// line stops taking.
constexpr std::chrono::milliseconds kSerialReplyBudget{1000};

// A reply fills this many positions at the start of the reply buffer: the text up to its
// carriage return, then blanks.
constexpr int kSerialReplyRoom = 15;

constexpr char kFirstSerialPort[] = "/dev/ttyS0";
constexpr char kSecondSerialPort[] = "/dev/ttyS1";

// The device for a link kind: kind 1 is the first port, every other serial kind the second;
// `chosen` (from --serial-port) names the device for whichever port the kind selects.
std::string SerialDevice(int16_t linkKind, const std::optional<std::string>& chosen);

class SerialTransport : public Transport {
  public:
    // Takes over an open, configured, non-blocking descriptor. The budget is measured on `clock`
    // when one is given (a test's virtual clock), else on the monotonic clock.
    SerialTransport(int fd, std::chrono::milliseconds budget, TickClock* clock = nullptr);
    ~SerialTransport() override;
    SerialTransport(const SerialTransport&) = delete;
    SerialTransport& operator=(const SerialTransport&) = delete;

    // SerialSend: the piece's characters except blanks. They leave with the piece that ends the
    // command line (its carriage return), or before the next reply is read. Whatever waits on
    // the line just before a command line leaves is dropped (see TakeStrayBytes).
    LinkResult Send(std::string_view piece) override;
    // SerialReceive: the reply up to its carriage return into the first kSerialReplyRoom
    // positions, blank-filled; characters beyond the room are dropped up to the carriage return.
    // A line feed straight after a reply's carriage return is dropped with that reply. Lost when
    // the carriage return has not come by the budget, or not within kLongestReply characters
    // (a line that floods; so also when more than kMostStrayBytes wait before a command line).
    LinkResult Receive(ReplyBuffer& reply) override;
    std::string TakeStrayBytes() override;
    // kConnectionReset once a network connection was reset under the line, kLineFloods once
    // the line sent more than a reply can be.
    std::string WhyLost() const override;
    void WorkWhileWaiting(const LineWaitWork& work) override { work_ = work; }

  private:
    LinkResult Noted(LinkResult result);
    LinkResult Flush();
    LinkResult DropWaitingBytes();
    LinkResult ReadCharacter(char& c, const LineDeadline& deadline);
    LineDeadline Deadline() const;
    bool EndsLastReply(char c);

    int fd_;
    std::chrono::milliseconds budget_;
    TickClock* clock_;
    std::string unsent_;           // the command line being built, blanks already left out
    std::string stray_;            // what the last command line found waiting, until taken
    bool replyJustEnded_ = false;  // the last byte taken off the line was a reply's carriage return
    bool reset_ = false;
    bool floods_ = false;  // the line sent more than a reply or a stray line can be
    LineWaitWork work_;
};

// SerialOpen: opens and sets up the line. A device that cannot be opened or is not a terminal
// fails with a line naming it and the error, and a line listing the ports there are.
OpenResult<SerialTransport> SerialOpen(const std::string& device,
                                       std::chrono::milliseconds budget = kSerialReplyBudget);
