#include "base/stop_request.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace {

constexpr std::array<int, 3> kStopSignals{SIGTERM, SIGINT, SIGHUP};

// The request the signals go to. A handler is given nothing but the signal's number, so this one
// pointer is process-wide; only the handler, Route and the routed request's end touch it.
std::atomic<StopRequest*> routed{nullptr};
// What the signals did before they were routed, given back when the routed request goes.
std::array<struct sigaction, kStopSignals.size()> previous{};

void OnStopSignal(int signal) {
    // The handler's write must not change errno under the code it interrupted.
    const int interruptedErrno = errno;
    if (StopRequest* request = routed.load()) {
        request->Make(signal);
    }
    errno = interruptedErrno;
}

void MakePipe(int& readEnd, int& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    readEnd = fds[0];
    writeEnd = fds[1];
}

void ClosePipe(int readEnd, int writeEnd) {
    ::close(readEnd);
    ::close(writeEnd);
}

void WriteByte(int fd) {
    const char byte = 1;
    // Only ever one byte goes into an empty pipe, so it fits; nothing is left to do if it did not.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

}  // namespace

StopRequest::StopRequest() {
    MakePipe(read_, write_);
}

StopRequest::~StopRequest() {
    StopRequest* self = this;
    if (routed.compare_exchange_strong(self, nullptr)) {
        for (size_t i = 0; i < kStopSignals.size(); ++i) {
            ::sigaction(kStopSignals[i], &previous[i], nullptr);
        }
    }
    ClosePipe(read_, write_);
}

void StopRequest::Route() {
    if (routed.exchange(this) != nullptr) {
        return;  // the handlers are in place already
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes the signal interrupts go on; the waits that should end see the pipe.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kStopSignals.size(); ++i) {
        ::sigaction(kStopSignals[i], &action, &previous[i]);
    }
}

void StopRequest::Make(int signal) {
    int none = 0;
    if (signal > 0 && signal_.compare_exchange_strong(none, signal)) {
        WriteByte(write_);
    }
}

bool StopRequest::WaitFor(int64_t microseconds) const {
    using std::chrono::steady_clock;
    const auto deadline = steady_clock::now() + std::chrono::microseconds(microseconds);
    while (!Made()) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd fd{read_, POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
    return Made();
}

std::string SignalName(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "signal " + std::to_string(signal);
    }
}

StopWatch::StopWatch(const StopRequest& request, std::function<void()> onStop) {
    MakePipe(endRead_, endWrite_);
    thread_ = std::thread(
        [this, stopFd = request.Fd(), onStop = std::move(onStop)] { Watch(stopFd, onStop); });
}

StopWatch::~StopWatch() {
    WriteByte(endWrite_);
    thread_.join();
    ClosePipe(endRead_, endWrite_);
}

void StopWatch::Watch(int stopFd, const std::function<void()>& onStop) const {
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {endRead_, POLLIN, 0}};
    int ready = -1;
    do {
        ready = ::poll(fds, 2, -1);
    } while (ready < 0 && errno == EINTR);
    if (ready > 0 && fds[1].revents == 0 && (fds[0].revents & POLLIN) != 0) {
        onStop();
    }
}
