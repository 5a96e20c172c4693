/*
 * Turns a device name into an open descriptor, either a TCP connection or a serial line. A network
 * name is parsed into host and port, resolved, and its addresses are tried in the resolver's order
 * until one connects. Each failure comes back as descriptor -1 with an errno value or a reason
 * text, and sockets that did not connect are closed on the way.
 */
#include "link/transport/network_line.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>

using std::chrono::steady_clock;

namespace {

bool IsPort(std::string_view text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be digits of a port: "80x" stops before its end, "+80" does not parse,
    // and a number too large for int gives an error.
    return error == std::errc() && end == text.data() + text.size() && port >= 1 && port <= 65535;
}

// The socket's own verdict on a connection that was in progress.
int ConnectError(int fd, steady_clock::time_point deadline) {
    // The wait also fails when the socket reports an error without being writable, so the socket
    // is asked before the failure is called a time-out.
    if (!WaitReady(fd, POLLOUT, deadline)) {
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        return error != 0 ? error : ETIMEDOUT;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        return errno;
    }
    return error;
}

// 0 and the connected descriptor in `fd`, or the error.
int ConnectTo(const addrinfo& candidate, steady_clock::time_point deadline, int& fd) {
    // Non-blocking lets connect return at once with EINPROGRESS, so that the deadline holds; the
    // line's later reads also need EAGAIN to tell that nothing is waiting.
    fd = socket(candidate.ai_family, candidate.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                candidate.ai_protocol);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    if (connect(fd, candidate.ai_addr, candidate.ai_addrlen) != 0) {
        error = errno == EINPROGRESS ? ConnectError(fd, deadline) : errno;
    }
    if (error != 0) {
        close(fd);
        fd = -1;
        return error;
    }
    // A command line is one write and the counter answers it before the next: waiting to fill
    // a segment would only delay every reply.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return 0;
}

}  // namespace

bool IsNetworkDevice(std::string_view device) {
    return device.starts_with(kNetworkPrefix);
}

std::optional<NetworkAddress> ParseNetworkDevice(std::string_view device,
                                                 std::optional<int> defaultPort) {
    if (!IsNetworkDevice(device)) {
        return std::nullopt;
    }
    std::string_view rest = device.substr(kNetworkPrefix.size());
    std::string_view host = rest;
    std::string_view port;
    const size_t close = rest.starts_with('[') ? rest.find(']') : std::string_view::npos;
    // The search starts at the closing bracket, so colons inside an IPv6 address are passed over:
    // "[::1]:1234" splits at the colon after "]". Without brackets the first colon splits, so
    // "fe80::1" leaves ":1" as the port and is refused.
    const size_t colon = rest.find(':', close == std::string_view::npos ? 0 : close);
    if (colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    std::string portText(port);
    // The default stands in only when there is no colon at all; "tcp:HOST:" has an empty port and
    // is refused.
    if (colon == std::string_view::npos && defaultPort) {
        portText = std::to_string(*defaultPort);
    }
    if (host.empty() || host.find_first_of("[]") != std::string_view::npos || !IsPort(portText)) {
        return std::nullopt;
    }
    return NetworkAddress{std::string(host), portText};
}

OpenedLine OpenNetworkLine(const NetworkAddress& address, std::chrono::milliseconds budget) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int failed =
            getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found)) {
        // The resolver's codes are not errno values, so the error stays 0 and the text goes in the
        // reason, which OpenedLineError prefers.
        return {-1, 0, gai_strerror(failed)};
    }
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> candidates(found, freeaddrinfo);
    // One deadline, started after the name is resolved, is shared by all candidates: time spent on
    // the first is gone for the next. When none connects, the last one's error is returned.
    const auto deadline = steady_clock::now() + budget;
    int error = EHOSTUNREACH;
    for (const addrinfo* candidate = found; candidate; candidate = candidate->ai_next) {
        int fd = -1;
        error = ConnectTo(*candidate, deadline, fd);
        if (error == 0) {
            return {fd, 0, {}};
        }
    }
    return {-1, error, {}};
}

OpenedLine OpenLine(const std::string& device, std::optional<int> defaultPort) {
    if (!IsNetworkDevice(device)) {
        return OpenSerialLine(device);
    }
    const std::optional<NetworkAddress> address = ParseNetworkDevice(device, defaultPort);
    if (!address) {
        return {-1, EINVAL,
                defaultPort ? "give it as tcp:HOST or tcp:HOST:PORT" : "give it as tcp:HOST:PORT"};
    }
    return OpenNetworkLine(*address);
}
