#include "sim/serve_loop.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// How serving one line ends.
enum class LineEnd {
    Stopped,  // the stop request was made
    HungUp,   // the simulator left the line on purpose (--hang-up-after)
    Closed,   // the other end closed the line (a network client left)
    Failed,   // an error of the line
};

class Server {
  public:
    Server(int fd, SimulatedCounter& counter, const SimClock& clock, LineLog& log,
           const ServeSetup& setup, const StopRequest& stop)
        : fd_(fd), clock_(clock), stop_(stop), session_(counter, log, setup, clock.NowMicros()) {}

    LineEnd Run();

  private:
    bool Wait(int64_t now);
    bool ReadInput();
    bool WritePending();
    bool Fail(const char* what);
    bool Close();

    int fd_;
    const SimClock& clock_;
    const StopRequest& stop_;
    LineSession session_;
    // Bytes read from the line that the session has not taken yet; the line is read again only
    // once they are all taken, so the line's own buffer holds what the session refuses.
    std::string unread_;
    bool closed_ = false;  // the other end closed the line
};

LineEnd Server::Run() {
    while (!stop_.Made()) {
        int64_t now = clock_.NowMicros();
        session_.Tick(now);
        if (!WritePending()) {
            return closed_ ? LineEnd::Closed : LineEnd::Failed;
        }
        unread_.erase(0, session_.Receive(now, unread_));
        if (session_.HungUp()) {
            return LineEnd::HungUp;
        }
        if (!Wait(now)) {
            return closed_ ? LineEnd::Closed : LineEnd::Failed;
        }
    }
    return LineEnd::Stopped;
}

// Bytes the session refused are left unread only while replies wait to leave, so the line or
// the pacer always has something to wake the loop for. A stop request wakes it as well, for Run
// to see. The time-out is ppoll's, as the pacer's bytes are due to the microsecond.
bool Server::Wait(int64_t now) {
    pollfd fds[2] = {{fd_, 0, 0}, {stop_.Fd(), POLLIN, 0}};
    pollfd& line = fds[0];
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
    int ready = ppoll(fds, 2, wake ? &timeout : nullptr, nullptr);
    if (ready < 0) {
        return errno == EINTR || Fail("poll");
    }
    if (line.revents & POLLIN) {
        return ReadInput();
    }
    if (line.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        return Close();
    }
    return true;
}

bool Server::ReadInput() {
    char bytes[512];
    ssize_t count = read(fd_, bytes, sizeof bytes);
    if (count < 0 && errno == ECONNRESET) {
        return Close();
    }
    if (count < 0) {
        return errno == EAGAIN || errno == EINTR || Fail("read");
    }
    if (count == 0) {
        return Close();
    }
    unread_.assign(bytes, static_cast<size_t>(count));
    return true;
}

bool Server::WritePending() {
    while (!session_.Unsent().empty()) {
        std::string_view unsent = session_.Unsent();
        ssize_t written = write(fd_, unsent.data(), unsent.size());
        if (written < 0 && (errno == EPIPE || errno == ECONNRESET)) {
            return Close();
        }
        if (written < 0) {
            return errno == EAGAIN || errno == EINTR || Fail("write");
        }
        session_.Sent(static_cast<size_t>(written));
    }
    return true;
}

// A pseudo-terminal or a serial device closed under the simulator is a failure; a network
// client that leaves is not (see ServeClients).
bool Server::Close() {
    closed_ = true;
    return false;
}

bool Server::Fail(const char* what) {
    std::cerr << "ql530-sim: " << what << ": " << std::strerror(errno) << '\n';
    return false;
}

}  // namespace

int Serve(int fd, SimulatedCounter& counter, const SimClock& clock, LineLog& log,
          const ServeSetup& setup, const StopRequest& stop) {
    const LineEnd end = Server(fd, counter, clock, log, setup, stop).Run();
    if (end == LineEnd::Closed) {
        std::cerr << "ql530-sim: the line was closed\n";
    }
    return end == LineEnd::Stopped || end == LineEnd::HungUp ? 0 : 1;
}

namespace {

// The next client, or -1 once `stop` is made (`failed` false) or on an error (`failed` true).
int AcceptClient(int listener, const StopRequest& stop, bool& failed) {
    failed = false;
    while (!stop.Made()) {
        pollfd waiting[2] = {{listener, POLLIN, 0}, {stop.Fd(), POLLIN, 0}};
        if (poll(waiting, 2, -1) < 0 && errno != EINTR) {
            failed = true;
            return -1;
        }
        const int client = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client >= 0) {
            // Each reply leaves at once, as it would on the wire.
            const int on = 1;
            setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return client;
        }
        if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED) {
            failed = true;
            return -1;
        }
    }
    return -1;
}

// A client the simulator leaves on purpose is left in order: its end is shut for writing, and
// what the client still sends is read and dropped until it closes the connection itself. Closed
// with bytes unread, the connection would be reset instead of ended, and whether any are unread
// depends only on how far the client had got: the client would see one or the other by chance.
void LeaveClient(int client, const StopRequest& stop) {
    shutdown(client, SHUT_WR);
    char bytes[512];
    while (!stop.Made()) {
        pollfd waiting[2] = {{client, POLLIN, 0}, {stop.Fd(), POLLIN, 0}};
        if (poll(waiting, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        const ssize_t count = read(client, bytes, sizeof bytes);
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) {
            return;
        }
    }
}

}  // namespace

int ServeClients(int listener, SimulatedCounter& counter, const SimClock& clock, LineLog& log,
                 const ServeSetup& setup, const StopRequest& stop) {
    for (;;) {
        bool failed = false;
        const int client = AcceptClient(listener, stop, failed);
        if (client < 0) {
            if (failed) {
                std::cerr << "ql530-sim: accept: " << std::strerror(errno) << '\n';
            }
            return failed ? 1 : 0;
        }
        const LineEnd end = Server(client, counter, clock, log, setup, stop).Run();
        if (end == LineEnd::HungUp) {
            LeaveClient(client, stop);
        }
        close(client);
        if (end != LineEnd::Closed) {
            return end == LineEnd::Failed ? 1 : 0;
        }
    }
}
