#include "remote/remote_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "remote/scpi_error.h"

namespace {

// What one pump reads from a client at most, so that one busy client cannot hold up others.
constexpr size_t kReadPerPump = 64 * 1024;

std::string Failure(const std::string& what) {
    return "Cannot " + what + ": " + std::strerror(errno);
}

// A socket closed with input unread resets the connection, and the client may lose the last
// answer with it: the answer is followed by the end of the output, and what the client sent
// is read away first.
void EndGently(int socket) {
    ::shutdown(socket, SHUT_WR);
    std::array<char, 16 * 1024> buffer;
    while (::recv(socket, buffer.data(), buffer.size(), 0) > 0) {
    }
}

}  // namespace

std::variant<std::unique_ptr<RemoteServer>, std::string> RemoteServer::Open(
    const ListenAddress& address) {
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
    if (epoll < 0) {
        std::string message = Failure("watch the server's sockets");
        ::close(listener);
        return message;
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listener;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, listener, &event);
    return std::unique_ptr<RemoteServer>(new RemoteServer(listener, epoll, ntohs(where.sin_port)));
}

RemoteServer::~RemoteServer() {
    connections_.clear();
    ::close(epoll_);
    ::close(listener_);
}

void RemoteServer::Pump() {
    for (auto& c : connections_) {
        if (!c->Gone()) {
            Read(*c);
        }
        c->Flush();
    }
    // Clients that left make room before new ones are counted.
    Settle();
    Accept();
}

void RemoteServer::Accept() {
    for (;;) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            return;  // none waiting (or one that left before it was taken)
        }
        auto connection = std::make_unique<RemoteConnection>(client);
        if (connections_.size() >= kMostConnections) {
            connection->Answer(
                ErrorAnswer({ScpiCode::SettingsConflict,
                             "too many connections, at most " + std::to_string(kMostConnections)}));
            continue;  // closed as it goes
        }
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = client;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, client, &event);
        connections_.push_back(std::move(connection));
        watchingOutput_.push_back(false);
    }
}

void RemoteServer::Read(RemoteConnection& c) {
    std::array<char, 16 * 1024> buffer;
    size_t taken = 0;
    while (taken < kReadPerPump) {
        const ssize_t n = ::recv(c.Socket(), buffer.data(), buffer.size(), 0);
        if (n > 0) {
            c.input.Add(std::string_view(buffer.data(), static_cast<size_t>(n)));
            taken += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            c.MarkGone();
        }
        return;
    }
}

// A connection with output waiting is watched for room to send it; otherwise only for input,
// so that the descriptor is not readable for ever while nothing needs doing.
void RemoteServer::Watch(size_t i) {
    RemoteConnection& c = *connections_[i];
    const bool wanted = c.HasOutput();
    if (watchingOutput_[i] == wanted) {
        return;
    }
    epoll_event event{};
    event.events = EPOLLIN | (wanted ? EPOLLOUT : 0u);
    event.data.fd = c.Socket();
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, c.Socket(), &event);
    watchingOutput_[i] = wanted;
}

void RemoteServer::Settle() {
    for (size_t i = 0; i < connections_.size();) {
        RemoteConnection& c = *connections_[i];
        if (c.Gone() || (c.Closing() && !c.HasOutput())) {
            if (!c.Gone()) {
                EndGently(c.Socket());
            }
            ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.Socket(), nullptr);
            connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
            watchingOutput_.erase(watchingOutput_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        Watch(i);
        ++i;
    }
}
