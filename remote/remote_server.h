#pragma once
// The command server's sockets: one listening socket and at most kMostConnections clients,
// every socket non-blocking, so the program never waits on a client. All of them are watched
// by one epoll descriptor, which is readable whenever a client connects, sends, or can take
// output that waits for it: a host that sleeps until it is readable wakes for the server.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "remote/listen_address.h"
#include "remote/remote_connection.h"

constexpr size_t kMostConnections = 8;

class RemoteServer {
  public:
    // The server listening at `address`, or a message saying why it cannot.
    static std::variant<std::unique_ptr<RemoteServer>, std::string> Open(
        const ListenAddress& address);
    ~RemoteServer();
    RemoteServer(const RemoteServer&) = delete;
    RemoteServer& operator=(const RemoteServer&) = delete;

    // Readable when the server has something to do (see above).
    int WakeDescriptor() const { return epoll_; }
    uint16_t Port() const { return port_; }

    // Without waiting: reads what clients sent into their line framers, sends what waits for
    // them, and takes new connections (one past the limit is told so and closed).
    void Pump();
    // After the connections' input was acted on: closes those that are gone or done, and
    // watches those with output waiting for room to send it.
    void Settle();

    std::vector<std::unique_ptr<RemoteConnection>>& Connections() { return connections_; }

  private:
    RemoteServer(int listener, int epoll, uint16_t port)
        : listener_(listener), epoll_(epoll), port_(port) {}
    void Accept();
    void Read(RemoteConnection& c);
    void Watch(size_t i);

    int listener_;
    int epoll_;
    uint16_t port_;
    std::vector<std::unique_ptr<RemoteConnection>> connections_;
    std::vector<bool> watchingOutput_;
};
