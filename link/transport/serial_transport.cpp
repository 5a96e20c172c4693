#include "link/transport/serial_transport.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "link/transport/network_line.h"
#include "link/transport/serial_line.h"
#include "link/transport/serial_ports.h"

using std::chrono::steady_clock;

namespace {

OpenFailure CannotOpen(const std::string& device, const OpenedLine& line) {
    if (IsNetworkDevice(device)) {
        return {OpenFailureKind::Unavailable,
                {"Cannot connect to the serial device server " + device + ": " +
                 OpenedLineError(line)}};
    }
    return {OpenFailureKind::Unavailable,
            {"Cannot open the serial port " + device + ": " + OpenedLineError(line),
             SerialPortsLine(ListSerialPorts())}};
}

}  // namespace

std::string SerialDevice(int16_t linkKind, const std::optional<std::string>& chosen) {
    if (chosen) {
        return *chosen;
    }
    return linkKind == kLinkSerial1 ? kFirstSerialPort : kSecondSerialPort;
}

SerialTransport::SerialTransport(int fd, std::chrono::milliseconds budget, TickClock* clock)
    : fd_(fd), budget_(budget), clock_(clock) {}

SerialTransport::~SerialTransport() {
    close(fd_);
}

// The characters of a command's pieces go out together once its carriage return is there (or a
// reply is awaited): the same bytes on the wire, one hand-over to the line instead of several.
LinkResult SerialTransport::Send(std::string_view piece) {
    for (char c : piece) {
        if (c != ' ') {
            unsent_ += c;
        }
    }
    return piece.find('\r') == std::string_view::npos ? LinkResult::Ok : Flush();
}

LinkResult SerialTransport::Flush() {
    if (unsent_.empty()) {
        return LinkResult::Ok;
    }
    if (DropWaitingBytes() == LinkResult::Lost) {
        return LinkResult::Lost;
    }
    errno = 0;
    if (Noted(WriteAll(fd_, unsent_, Deadline(), &work_)) == LinkResult::Lost) {
        return LinkResult::Lost;
    }
    unsent_.clear();
    return LinkResult::Ok;
}

// Nothing of the command line has left yet, so what already waits on the line cannot be its
// answer: a reply nobody read, a line the counter sent unasked, noise. Read as the answer, it
// would make every later reply the answer to the command before. A reply of the command being
// sent is never dropped: the command line leaves only after this.
LinkResult SerialTransport::DropWaitingBytes() {
    stray_.clear();
    errno = 0;
    const LinkResult taken = Noted(TakeWaitingBytes(fd_, stray_, kMostStrayBytes, floods_));
    if (!stray_.empty() && EndsLastReply(stray_.front())) {
        stray_.erase(0, 1);
    }
    return taken;
}

std::string SerialTransport::TakeStrayBytes() {
    return std::exchange(stray_, {});
}

std::string SerialTransport::WhyLost() const {
    if (reset_) {
        return kConnectionReset;
    }
    return floods_ ? kLineFloods : "";
}

LineDeadline SerialTransport::Deadline() const {
    if (clock_ != nullptr) {
        return LineDeadline(*clock_, budget_);
    }
    return steady_clock::now() + budget_;
}

LinkResult SerialTransport::Noted(LinkResult result) {
    reset_ = reset_ || ResetByPeer(result);
    return result;
}

LinkResult SerialTransport::Receive(ReplyBuffer& reply) {
    if (Flush() == LinkResult::Lost) {
        return LinkResult::Lost;
    }
    const LineDeadline deadline = Deadline();
    int stored = 0;
    // Characters that are already there are taken also once the deadline has passed, so a line
    // that keeps sending is ended by their number.
    size_t taken = 0;
    for (char c = 0; c != '\r';) {
        if (++taken > kLongestReply) {
            floods_ = true;
            return LinkResult::Lost;
        }
        if (ReadCharacter(c, deadline) == LinkResult::Lost) {
            return LinkResult::Lost;
        }
        if (EndsLastReply(c)) {
            continue;
        }
        if (c != '\r' && stored < kSerialReplyRoom) {
            reply.text[static_cast<size_t>(stored++)] = c;
        }
    }
    replyJustEnded_ = true;
    std::fill(reply.text.begin() + stored, reply.text.begin() + kSerialReplyRoom, ' ');
    return LinkResult::Ok;
}

// A peer that ends its lines with CR LF (some adapters and terminal programs do) sends a line
// feed after every reply; read as the start of the next reply, it would make that reply read
// as 0. Called with every byte taken off the line.
bool SerialTransport::EndsLastReply(char c) {
    return std::exchange(replyJustEnded_, false) && c == '\n';
}

// One character at a time, so that nothing after the reply's carriage return is taken off the
// line. End of file and errors (an unplugged adapter reads EIO) mean the line is gone.
LinkResult SerialTransport::ReadCharacter(char& c, const LineDeadline& deadline) {
    errno = 0;
    return Noted(ReadByte(fd_, c, deadline, &work_));
}

OpenResult<SerialTransport> SerialOpen(const std::string& device,
                                       std::chrono::milliseconds budget) {
    const OpenedLine line = OpenLine(device);
    if (line.fd < 0) {
        return CannotOpen(device, line);
    }
    return std::make_unique<SerialTransport>(line.fd, budget);
}
