/*
 * Echoes one client's bytes from a background thread, on a loopback port the system picks. The
 * constructor listens before it starts the thread, so a client may connect as soon as the object
 * exists.
 */
#include "bench/echo_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

EchoServer::EchoServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &where.sin_addr);
    bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where);
    listen(listener_, 1);
    // The bind asked for port 0; this reads back the port actually given.
    socklen_t length = sizeof where;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &length);
    port_ = ntohs(where.sin_port);
    thread_ = std::thread([this] {
        const int client = accept(listener_, nullptr, nullptr);
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::vector<char> buffer(1 << 16);
        for (ssize_t n; (n = recv(client, buffer.data(), buffer.size(), 0)) > 0;) {
            for (ssize_t sent = 0; sent < n;) {
                const ssize_t m =
                    send(client, buffer.data() + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
                if (m <= 0) {
                    break;
                }
                sent += m;
            }
        }
        close(client);
    });
}

EchoServer::~EchoServer() {
    // Wakes an accept that no client has reached; with a client connected, the join below lasts
    // until that connection ends.
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    if (thread_.joinable()) {
        thread_.join();
    }
}
