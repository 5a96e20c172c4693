/*
 * Opens a listening socket and hands it to a TcpListener, which closes it on destruction. Listen
 * resolves the host, creates the socket, binds it, starts listening and then builds the address
 * text with the port that BoundPort reads back. A failure to resolve, create, bind or listen
 * throws through Fail.
 */
#include "sim/tcp_listener.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& why) {
    throw std::runtime_error(what + ": " + why);
}

// The port in host byte order, or -1 when the socket's address cannot be read.
int BoundPort(int fd) {
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
        return -1;
    }
    if (bound.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port);
    }
    return ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
}

}  // namespace

TcpListener TcpListener::Listen(const std::string& host, int port) {
    const std::string where = host + ":" + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (const int failed =
            getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found)) {
        Fail("Cannot listen on " + where, gai_strerror(failed));
    }
    // Frees the address list on every way out, including the throws below.
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> candidates(found, freeaddrinfo);
    const int fd = socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          found->ai_protocol);
    if (fd < 0) {
        Fail("Cannot listen on " + where, std::strerror(errno));
    }
    // Takes ownership before the next steps, so a throw from here on closes the descriptor.
    TcpListener listener(fd, {});
    // A simulator started again at once takes its port back from the connections just closed.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, 1) != 0) {
        Fail("Cannot listen on " + where, std::strerror(errno));
    }
    const bool v6 = found->ai_family == AF_INET6;
    // With port 0 the system picks the port, so it is read back from the socket; the brackets keep
    // an IPv6 host's colons apart from the port's.
    listener.address_ =
        "tcp:" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(BoundPort(fd));
    return listener;
}

// Leaves -1 behind so that the moved-from object does not close the descriptor too.
TcpListener::TcpListener(TcpListener&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), address_(std::move(other.address_)) {}

TcpListener::~TcpListener() {
    if (fd_ >= 0) {
        close(fd_);
    }
}
