#include "link/transport/serial_transport.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "link/transport/serial_ports.h"

using std::chrono::steady_clock;

namespace {

// Waits until the line is ready for `events` or the deadline passes; false on a time-out, a
// hang-up or an error of the line.
bool WaitReady(int fd, short events, steady_clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd line{fd, events, 0};
        const int ready = poll(&line, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready == 1 && (line.revents & events) != 0;
    }
}

void SetLineSettings(termios& settings) {
    cfmakeraw(&settings);
    cfsetispeed(&settings, B19200);
    cfsetospeed(&settings, B19200);
    settings.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
    settings.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With VMIN 0 a read of an empty line answers 0 instead of EAGAIN, which could not be told
    // apart from the end of a hung-up line.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
}

// Without low latency a USB adapter holds received characters until its latency timer runs
// out; drivers that cannot change it (and pseudo-terminals) refuse, which costs only time.
void AskForLowLatency(int fd) {
    serial_struct serial{};
    if (ioctl(fd, TIOCGSERIAL, &serial) == 0) {
        serial.flags |= ASYNC_LOW_LATENCY;
        ioctl(fd, TIOCSSERIAL, &serial);
    }
}

// 0, or the error that keeps the device from serving as the counter's line (a file that is not
// a terminal fails here).
int ConfigureLine(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        return errno;
    }
    SetLineSettings(settings);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        return errno;
    }
    // DTR and RTS power some adapters' line drivers; a pseudo-terminal has neither.
    int modemLines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &modemLines);
    AskForLowLatency(fd);
    tcflush(fd, TCIFLUSH);
    return 0;
}

OpenFailure CannotOpen(const std::string& device, int error) {
    return {OpenFailureKind::Unavailable,
            {"Cannot open the serial port " + device + ": " + std::strerror(error),
             SerialPortsLine(ListSerialPorts())}};
}

}  // namespace

std::string SerialDevice(int16_t linkKind, const std::optional<std::string>& chosen) {
    if (chosen) {
        return *chosen;
    }
    return linkKind == kLinkSerial1 ? kFirstSerialPort : kSecondSerialPort;
}

SerialTransport::SerialTransport(int fd, std::chrono::milliseconds budget)
    : fd_(fd), budget_(budget) {}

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
    const auto deadline = steady_clock::now() + budget_;
    size_t sent = 0;
    while (sent < unsent_.size()) {
        const ssize_t written = write(fd_, unsent_.data() + sent, unsent_.size() - sent);
        if (written > 0) {
            sent += static_cast<size_t>(written);
        } else if (written < 0 && errno == EAGAIN) {
            if (!WaitReady(fd_, POLLOUT, deadline)) {
                return LinkResult::Lost;
            }
        } else if (written == 0 || errno != EINTR) {
            return LinkResult::Lost;
        }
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
    for (;;) {
        char waiting[256];
        const ssize_t got = read(fd_, waiting, sizeof waiting);
        if (got > 0) {
            std::string_view bytes(waiting, static_cast<size_t>(got));
            if (EndsLastReply(bytes.front())) {
                bytes.remove_prefix(1);
            }
            stray_ += bytes;
        } else if (got < 0 && errno == EAGAIN) {
            return LinkResult::Ok;
        } else if (got == 0 || errno != EINTR) {
            return LinkResult::Lost;
        }
    }
}

std::string SerialTransport::TakeStrayBytes() {
    return std::exchange(stray_, {});
}

LinkResult SerialTransport::Receive(ReplyBuffer& reply) {
    if (Flush() == LinkResult::Lost) {
        return LinkResult::Lost;
    }
    const auto deadline = steady_clock::now() + budget_;
    int stored = 0;
    for (char c = 0; c != '\r';) {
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
LinkResult SerialTransport::ReadCharacter(char& c, steady_clock::time_point deadline) {
    for (;;) {
        const ssize_t got = read(fd_, &c, 1);
        if (got == 1) {
            return LinkResult::Ok;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            return LinkResult::Lost;
        }
        if (errno == EAGAIN && !WaitReady(fd_, POLLIN, deadline)) {
            return LinkResult::Lost;
        }
    }
}

OpenResult<SerialTransport> SerialOpen(const std::string& device,
                                       std::chrono::milliseconds budget) {
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return CannotOpen(device, errno);
    }
    if (const int error = ConfigureLine(fd); error != 0) {
        close(fd);
        return CannotOpen(device, error);
    }
    return std::make_unique<SerialTransport>(fd, budget);
}
