#include "remote/remote_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "base/tick_clock.h"
#include "remote/scpi_error.h"

namespace {

// What one pump reads from a client at most, so that one busy client cannot hold up others.
constexpr size_t kReadPerPump = 64 * 1024;
// What is read away from a client whose connection ends, at most.
constexpr size_t kDrainedAtEnd = 256 * 1024;

constexpr uint32_t TicksOf(uint32_t seconds) {
    return static_cast<uint32_t>(int64_t{seconds} * 1000000 / kMicrosecondsPerTick);
}

std::string Failure(const std::string& what) {
    return "Cannot " + what + ": " + std::strerror(errno);
}

// A socket closed with input unread resets the connection, and the client may lose the last
// answer with it: the answer is followed by the end of the output, and what the client sent
// is read away first, as far as it is there now.
void EndGently(int socket) {
    ::shutdown(socket, SHUT_WR);
    std::array<char, 16 * 1024> buffer;
    for (size_t drained = 0; drained < kDrainedAtEnd;) {
        const ssize_t n = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (n <= 0) {
            return;
        }
        drained += static_cast<size_t>(n);
    }
}

std::string PeerName(const sockaddr_in& peer) {
    std::array<char, INET_ADDRSTRLEN> text{};
    ::inet_ntop(AF_INET, &peer.sin_addr, text.data(), text.size());
    return std::string(text.data()) + ":" + std::to_string(ntohs(peer.sin_port));
}

}  // namespace

std::variant<std::unique_ptr<RemoteServer>, std::string> RemoteServer::Open(
    const ListenAddress& address, std::vector<AllowedNet> allowed) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        return Failure("make a socket");
    }
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(address.port);
    ::inet_pton(AF_INET, address.host.c_str(), &where.sin_addr);
    const std::string named = address.host + ":" + std::to_string(address.port);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(listener, 16) != 0) {
        std::string message = Failure("listen on " + named);
        ::close(listener);
        return message;
    }
    socklen_t length = sizeof where;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length);
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    const int workLeft = epoll < 0 ? -1 : ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (workLeft < 0) {
        std::string message = Failure("watch the server's sockets");
        if (epoll >= 0) {
            ::close(epoll);
        }
        ::close(listener);
        return message;
    }
    for (const int watched : {listener, workLeft}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = watched;
        ::epoll_ctl(epoll, EPOLL_CTL_ADD, watched, &event);
    }
    return std::unique_ptr<RemoteServer>(
        new RemoteServer(listener, epoll, workLeft, ntohs(where.sin_port), std::move(allowed)));
}

RemoteServer::~RemoteServer() {
    connections_.clear();
    ::close(workLeft_);
    ::close(epoll_);
    ::close(listener_);
}

void RemoteServer::Pump(uint32_t now) {
    // What is ready, in one call: only those sockets are read, and connections are taken only
    // when the listening socket says one waits.
    std::array<epoll_event, kMostConnections + 2> events;
    const int ready = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 0);
    bool connecting = false;
    std::array<int, kMostConnections + 2> readable{};
    size_t readables = 0;
    for (int e = 0; e < ready; ++e) {
        const int fd = events[static_cast<size_t>(e)].data.fd;
        if (fd == listener_) {
            connecting = true;
        } else if ((events[static_cast<size_t>(e)].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0) {
            readable[readables++] = fd;
        }
    }
    const auto isReadable = [&](int fd) {
        return std::find(readable.begin(),
                         readable.begin() + static_cast<std::ptrdiff_t>(readables),
                         fd) != readable.begin() + static_cast<std::ptrdiff_t>(readables);
    };
    for (size_t i = 0; i < connections_.size(); ++i) {
        RemoteConnection& c = *connections_[i];
        if (!c.Dropped() && !c.InputEnded() && !c.Closing() && isReadable(c.Socket())) {
            Read(c);
        }
        c.Flush();
        Follow(i, now);
    }
    // Clients that left make room before new ones are counted.
    Settle(now);
    if (connecting) {
        Accept(now);
    }
}

void RemoteServer::WorkLeft(bool left) {
    if (left == workLeftSignalled_) {
        return;
    }
    uint64_t count = 1;
    const ssize_t done =
        left ? ::write(workLeft_, &count, sizeof count) : ::read(workLeft_, &count, sizeof count);
    workLeftSignalled_ = done == sizeof count ? left : workLeftSignalled_;
}

bool RemoteServer::HasRoomFor(Origin origin) const {
    const auto remote = std::count_if(connections_.begin(), connections_.end(),
                                      [](auto& c) { return c->From() == Origin::Remote; });
    return connections_.size() < kMostConnections &&
           (origin == Origin::Local || static_cast<size_t>(remote) + 1 < kMostConnections);
}

// Called when the listening socket is readable: every connection that waits is taken, the last
// try finding none.
void RemoteServer::Accept(uint32_t now) {
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int client = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            return;  // none waiting (or one that left before it was taken)
        }
        const uint32_t address = ntohl(peer.sin_addr.s_addr);
        if (!MayConnect(allowed_, address)) {
            ::close(client);  // told nothing: it is not to learn what listens here
            continue;
        }
        const Origin origin = IsLoopback(address) ? Origin::Local : Origin::Remote;
        auto connection =
            std::make_unique<RemoteConnection>(client, PeerName(peer), origin, ++accepted_);
        if (!HasRoomFor(origin)) {
            // One that left since they were read makes room.
            for (auto& c : connections_) {
                if (!c->Dropped() && !c->InputEnded() && !c->Closing()) {
                    Read(*c);
                }
            }
            Settle(now);
        }
        if (!HasRoomFor(origin)) {
            connection->Answer(ErrorAnswer(
                {ScpiCode::SettingsConflict,
                 "too many connections, at most " + std::to_string(kMostConnections) +
                     (origin == Origin::Remote ? ", the last one for this machine" : "")}));
            continue;  // closed as it goes
        }
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        connections_.push_back(std::move(connection));
        watches_.push_back(Watch{0, now, 0});
        WatchFor(connections_.size() - 1, EPOLLIN);
    }
}

// One read per readiness, unless it filled the buffer: what is left keeps the socket readable.
void RemoteServer::Read(RemoteConnection& c) {
    std::array<char, 16 * 1024> buffer;
    size_t taken = 0;
    while (taken < kReadPerPump) {
        const ssize_t n = ::recv(c.Socket(), buffer.data(), buffer.size(), 0);
        if (n > 0) {
            c.input.Add(std::string_view(buffer.data(), static_cast<size_t>(n)));
            c.CountInput(static_cast<size_t>(n));
            taken += static_cast<size_t>(n);
            if (static_cast<size_t>(n) < buffer.size()) {
                return;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0) {
            c.EndInput();
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            c.EndInput();
            c.LoseOutput();
        }
        return;
    }
}

// A connection is active while bytes move either way, and while it has work that does not
// wait on the client (commands to run, a stream with nothing waiting to go out).
void RemoteServer::Follow(size_t i, uint32_t now) {
    const RemoteConnection& c = *connections_[i];
    Watch& watch = watches_[i];
    const bool working =
        !c.HasOutput() && (!c.session.messages.empty() || c.input.HasLine() || c.streaming);
    if (c.Traffic() != watch.traffic || working) {
        watch.traffic = c.Traffic();
        watch.lastActive = now;
    }
}

bool RemoteServer::Expired(size_t i, uint32_t now) const {
    const RemoteConnection& c = *connections_[i];
    const uint32_t quiet = now - watches_[i].lastActive;
    return (c.HasOutput() && quiet > TicksOf(kStalledOutputSeconds)) ||
           (c.Quiet() && quiet > TicksOf(kIdleCloseSeconds));
}

void RemoteServer::WatchFor(size_t i, uint32_t events) {
    Watch& watch = watches_[i];
    if (watch.events == events) {
        return;
    }
    const int socket = connections_[i]->Socket();
    epoll_event event{};
    event.events = events;
    event.data.fd = socket;
    const int operation = events == 0         ? EPOLL_CTL_DEL
                          : watch.events == 0 ? EPOLL_CTL_ADD
                                              : EPOLL_CTL_MOD;
    ::epoll_ctl(epoll_, operation, socket, &event);
    watch.events = events;
}

// A socket is watched for input until the client ends it and for room while output waits; one
// that needs neither (its input ended, its commands waiting for the acquisition) is not
// watched at all, so that its end does not keep the descriptor readable.
void RemoteServer::Settle(uint32_t now) {
    for (size_t i = 0; i < connections_.size();) {
        RemoteConnection& c = *connections_[i];
        Follow(i, now);
        if (c.Finished() || Expired(i, now)) {
            if (!c.OutputLost() && !c.Dropped()) {
                EndGently(c.Socket());
            }
            WatchFor(i, 0);
            connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
            watches_.erase(watches_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const bool reading = !c.InputEnded() && !c.Closing();
        const bool writing = c.HasOutput() && !c.OutputLost();
        WatchFor(i, (reading ? EPOLLIN : 0u) | (writing ? EPOLLOUT : 0u));
        ++i;
    }
}
