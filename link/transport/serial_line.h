#pragma once
// What the transports on a serial device share: opening the device as a raw line, waiting for
// it, and moving bytes over it within a deadline. The line is set up as the counter wants it
// (19200 baud, 8 data bits, no parity, 2 stop bits, no flow control, DTR and RTS on); devices
// without a speed of their own (pseudo-terminals, USB modem-class adapters) ignore the speed.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/tick_clock.h"
#include "link/transport/transport.h"

struct OpenedLine {
    int fd = -1;         // non-blocking and set up; -1 when the device cannot serve as a line
    int error = 0;       // why not, as errno
    std::string reason;  // why not, when it is no errno (a host name that does not resolve)
};

// Why the line could not be opened, in words.
std::string OpenedLineError(const OpenedLine& line);

OpenedLine OpenSerialLine(const std::string& device);

// Sets up an open descriptor as the line: 0, or the error that keeps the device from serving
// (a file that is not a terminal fails here).
int ConfigureLine(int fd);

// When a wait on the line gives up: a time on the monotonic clock, or a budget on a tick clock
// (a test's virtual one, moved by the test).
class LineDeadline {
  public:
    LineDeadline(std::chrono::steady_clock::time_point at);  // NOLINT: implicit by design
    LineDeadline(TickClock& clock, std::chrono::microseconds budget);

    // The time left in whole milliseconds, rounded up, as poll() takes it; 0 once it has passed.
    int MillisecondsLeft() const;

  private:
    int64_t NowMicroseconds() const;

    TickClock* clock_ = nullptr;  // null: the monotonic clock
    int64_t end_ = 0;             // in microseconds of that clock
};

// Waits until the line is ready for `events` or the deadline passes; false on a time-out, a
// hang-up or an error of the line. The deadline is judged only after a look at the line: what
// arrived while the work below ran, or while the process was kept from running at all, counts
// as arrived in time.
// `work`, when given, runs whenever its descriptor becomes readable meanwhile, and only while
// time is left.
bool WaitReady(int fd, short events, const LineDeadline& deadline,
               const LineWaitWork* work = nullptr);

// All of `bytes` onto the line; Lost when the line stops taking them before the deadline or
// reports an error.
LinkResult WriteAll(int fd, std::string_view bytes, const LineDeadline& deadline,
                    const LineWaitWork* work = nullptr);

// Whether a call that just returned `result` lost the line because the far end of a network
// connection reset it: errno is cleared before the call and read after it.
bool ResetByPeer(LinkResult result);

// One byte off the line, so that nothing after it is taken. End of file and errors (an unplugged
// adapter reads EIO) mean the line is gone; no byte by the deadline is Lost too.
LinkResult ReadByte(int fd, char& c, const LineDeadline& deadline,
                    const LineWaitWork* work = nullptr);

// A reply of the counter or a controller is a few characters; this many without its end is no
// reply but a line that floods (another device, a wrong speed, noise), told as kLineFloods.
constexpr size_t kLongestReply = 256;
// What may wait on the line unasked before a command line leaves; more is a line that floods.
constexpr size_t kMostStrayBytes = 4096;

// Takes what waits on the line onto `taken`, without waiting for more. Lost when the line is
// gone, or when more than `bound` bytes keep coming (`floods` is then set).
LinkResult TakeWaitingBytes(int fd, std::string& taken, size_t bound, bool& floods);
