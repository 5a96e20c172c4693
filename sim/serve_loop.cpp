#include "sim/serve_loop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "sim/front_panel.h"
#include "sim/stop_signals.h"

namespace {

class Server {
  public:
    Server(int fd, SimulatedCounter& counter, const SimClock& clock, LineLog& log,
           const ServeSetup& setup)
        : fd_(fd),
          counter_(counter),
          clock_(clock),
          log_(log),
          pacer_(setup.wireTiming),
          random_(setup.frontPanelSeed),
          linesLeft_(setup.hangUpAfterLines) {
        if (setup.frontPanelEverySeconds) {
            frontPanelPeriod_ = static_cast<int64_t>(*setup.frontPanelEverySeconds * 1e6);
            nextFrontPanel_ = clock_.NowMicros() + frontPanelPeriod_;
        }
    }

    int Run(const sigset_t& waitMask);

  private:
    void Tick(int64_t now);
    bool Wait(int64_t now, const sigset_t& waitMask);
    bool ReadInput();
    void Handle(int64_t now, std::string_view bytes);
    bool WritePending();
    std::optional<int64_t> NextWake() const;
    bool Fail(const char* what);

    int fd_;
    SimulatedCounter& counter_;
    const SimClock& clock_;
    LineLog& log_;
    WirePacer pacer_;
    std::mt19937_64 random_;
    int64_t frontPanelPeriod_ = 0;
    std::optional<int64_t> nextFrontPanel_;
    std::string unwritten_;  // due bytes the line has not taken yet
    std::optional<long> linesLeft_;
    bool hungUp_ = false;
};

int Server::Run(const sigset_t& waitMask) {
    while (!StopRequested() && !hungUp_) {
        int64_t now = clock_.NowMicros();
        Tick(now);
        if (!WritePending() || !Wait(now, waitMask)) {
            return 1;
        }
    }
    return 0;
}

void Server::Tick(int64_t now) {
    counter_.Advance();
    if (nextFrontPanel_ && *nextFrontPanel_ <= now) {
        std::string command = RandomFrontPanelCommand(random_);
        counter_.FrontPanelChange(command);
        log_.FrontPanel(now, command);
        *nextFrontPanel_ += frontPanelPeriod_;
    }
    std::string due = pacer_.TakeDue(now);
    log_.Sent(now, due);
    unwritten_ += due;
}

bool Server::Wait(int64_t now, const sigset_t& waitMask) {
    pollfd line{fd_, POLLIN, 0};
    if (!unwritten_.empty()) {
        line.events |= POLLOUT;
    }
    std::optional<int64_t> wake = NextWake();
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
    Handle(clock_.NowMicros(), std::string_view(bytes, static_cast<size_t>(count)));
    return true;
}

// Each command line's replies may leave once its carriage return would have arrived.
void Server::Handle(int64_t now, std::string_view bytes) {
    log_.Received(now, bytes);
    while (!bytes.empty() && !hungUp_) {
        size_t end = std::min(bytes.find('\r'), bytes.size() - 1) + 1;
        if (linesLeft_ && bytes[end - 1] == '\r' && --*linesLeft_ <= 0) {
            hungUp_ = true;
            return;
        }
        int64_t arrived = pacer_.Arrive(now, end);
        counter_.Feed(bytes.substr(0, end));
        pacer_.Queue(counter_.TakeOutput(), arrived);
        bytes.remove_prefix(end);
    }
}

bool Server::WritePending() {
    while (!unwritten_.empty()) {
        ssize_t written = write(fd_, unwritten_.data(), unwritten_.size());
        if (written < 0) {
            return errno == EAGAIN || errno == EINTR || Fail("write");
        }
        unwritten_.erase(0, static_cast<size_t>(written));
    }
    return true;
}

std::optional<int64_t> Server::NextWake() const {
    std::optional<int64_t> wake;
    for (std::optional<int64_t> due :
         {pacer_.NextDue(), counter_.NextPointDueMicros(), nextFrontPanel_}) {
        if (due && (!wake || *due < *wake)) {
            wake = due;
        }
    }
    return wake;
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
