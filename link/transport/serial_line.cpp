#include "link/transport/serial_line.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

using std::chrono::steady_clock;

namespace {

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

}  // namespace

std::string OpenedLineError(const OpenedLine& line) {
    return line.reason.empty() ? std::strerror(line.error) : line.reason;
}

OpenedLine OpenSerialLine(const std::string& device) {
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return {-1, errno, {}};
    }
    if (const int error = ConfigureLine(fd); error != 0) {
        close(fd);
        return {-1, error, {}};
    }
    return {fd, 0, {}};
}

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

LineDeadline::LineDeadline(steady_clock::time_point at)
    : end_(std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count()) {}

LineDeadline::LineDeadline(TickClock& clock, std::chrono::microseconds budget)
    : clock_(&clock), end_(clock.Microseconds() + budget.count()) {}

int64_t LineDeadline::NowMicroseconds() const {
    if (clock_ != nullptr) {
        return clock_->Microseconds();
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(
               steady_clock::now().time_since_epoch())
        .count();
}

int LineDeadline::MillisecondsLeft() const {
    const int64_t left = end_ - NowMicroseconds();
    if (left <= 0) {
        return 0;
    }
    constexpr int64_t kLongestWait = std::numeric_limits<int>::max();
    return static_cast<int>(std::min((left + 999) / 1000, kLongestWait));
}

bool WaitReady(int fd, short events, const LineDeadline& deadline, const LineWaitWork* work) {
    const bool working = work != nullptr && work->descriptor >= 0 && work->work;
    for (;;) {
        // Once the deadline has passed the line is looked at once more, without waiting and
        // without the work, which could otherwise keep the wait going for ever.
        const int left = deadline.MillisecondsLeft();
        const bool withWork = working && left > 0;
        pollfd watched[2] = {{fd, events, 0}, {withWork ? work->descriptor : -1, POLLIN, 0}};
        const int ready = poll(watched, withWork ? 2 : 1, left);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready > 0 && (watched[0].revents & events) != 0) {
            return true;
        }
        if (ready > 0 && watched[0].revents == 0 && (watched[1].revents & POLLIN) != 0) {
            work->work();
            continue;
        }
        return false;
    }
}

// A network line whose peer has gone would raise SIGPIPE on a plain write; send reports it as
// an error instead. Terminals are no sockets and take a plain write.
ssize_t WriteSome(int fd, std::string_view bytes) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == ENOTSOCK) {
        return write(fd, bytes.data(), bytes.size());
    }
    return sent;
}

LinkResult WriteAll(int fd, std::string_view bytes, const LineDeadline& deadline,
                    const LineWaitWork* work) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = WriteSome(fd, bytes.substr(sent));
        if (written > 0) {
            sent += static_cast<size_t>(written);
        } else if (written < 0 && errno == EAGAIN) {
            if (!WaitReady(fd, POLLOUT, deadline, work)) {
                return LinkResult::Lost;
            }
        } else if (written == 0 || errno != EINTR) {
            return LinkResult::Lost;
        }
    }
    return LinkResult::Ok;
}

LinkResult ReadByte(int fd, char& c, const LineDeadline& deadline, const LineWaitWork* work) {
    for (;;) {
        const ssize_t got = read(fd, &c, 1);
        if (got == 1) {
            return LinkResult::Ok;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            return LinkResult::Lost;
        }
        if (errno == EAGAIN && !WaitReady(fd, POLLIN, deadline, work)) {
            return LinkResult::Lost;
        }
    }
}

bool ResetByPeer(LinkResult result) {
    return result == LinkResult::Lost && errno == ECONNRESET;
}

LinkResult TakeWaitingBytes(int fd, std::string& taken, size_t bound, bool& floods) {
    for (size_t count = 0;;) {
        char waiting[512];
        const ssize_t got = read(fd, waiting, sizeof waiting);
        if (got > 0) {
            taken.append(waiting, static_cast<size_t>(got));
            count += static_cast<size_t>(got);
            if (count > bound) {
                floods = true;
                return LinkResult::Lost;
            }
        } else if (got < 0 && errno == EAGAIN) {
            return LinkResult::Ok;
        } else if (got == 0 || errno != EINTR) {
            return LinkResult::Lost;
        }
    }
}
