#include "sim/serve_loop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "sim/stop_signals.h"

namespace {

class Server {
  public:
    Server(int fd, SimulatedCounter& counter, const SimClock& clock, LineLog& log,
           const ServeSetup& setup)
        : fd_(fd), clock_(clock), session_(counter, log, setup, clock.NowMicros()) {}

    int Run(const sigset_t& waitMask);

  private:
    bool Wait(int64_t now, const sigset_t& waitMask);
    bool ReadInput();
    bool WritePending();
    bool Fail(const char* what);

    int fd_;
    const SimClock& clock_;
    LineSession session_;
    // Bytes read from the line that the session has not taken yet; the line is read again only
    // once they are all taken, so the line's own buffer holds what the session refuses.
    std::string unread_;
};

int Server::Run(const sigset_t& waitMask) {
    while (!StopRequested()) {
        int64_t now = clock_.NowMicros();
        session_.Tick(now);
        if (!WritePending()) {
            return 1;
        }
        unread_.erase(0, session_.Receive(now, unread_));
        if (session_.HungUp()) {
            return 0;
        }
        if (!Wait(now, waitMask)) {
            return 1;
        }
    }
    return 0;
}

// Bytes the session refused are left unread only while replies wait to leave, so the line or
// the pacer always has something to wake the loop for.
bool Server::Wait(int64_t now, const sigset_t& waitMask) {
    pollfd line{fd_, 0, 0};
    if (unread_.empty()) {
        line.events |= POLLIN;
    }
    if (!session_.Unsent().empty()) {
        line.events |= POLLOUT;
    }
    std::optional<int64_t> wake = session_.NextWake();
    timespec timeout{};
    if (wake) {
        int64_t micros = std::max<int64_t>(0, *wake - now);
        timeout = {static_cast<time_t>(micros / 1000000),
                   static_cast<long>(micros % 1000000) * 1000};
    }
    int ready = ppoll(&line, 1, wake ? &timeout : nullptr, &waitMask);
    if (ready < 0) {
        return errno == EINTR || Fail("poll");
    }
    if (line.revents & POLLIN) {
        return ReadInput();
    }
    if (line.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        return Fail("the line was closed");
    }
    return true;
}

bool Server::ReadInput() {
    char bytes[512];
    ssize_t count = read(fd_, bytes, sizeof bytes);
    if (count < 0) {
        return errno == EAGAIN || errno == EINTR || Fail("read");
    }
    if (count == 0) {
        return Fail("the line was closed");
    }
    unread_.assign(bytes, static_cast<size_t>(count));
    return true;
}

bool Server::WritePending() {
    while (!session_.Unsent().empty()) {
        std::string_view unsent = session_.Unsent();
        ssize_t written = write(fd_, unsent.data(), unsent.size());
        if (written < 0) {
            return errno == EAGAIN || errno == EINTR || Fail("write");
        }
        session_.Sent(static_cast<size_t>(written));
    }
    return true;
}

bool Server::Fail(const char* what) {
    std::cerr << "ql530-sim: " << what << ": " << std::strerror(errno) << '\n';
    return false;
}

}  // namespace

int Serve(int fd, SimulatedCounter& counter, const SimClock& clock, LineLog& log,
          const ServeSetup& setup, const sigset_t& waitMask) {
    return Server(fd, counter, clock, log, setup).Run(waitMask);
}
