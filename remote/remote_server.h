#pragma once
// The command server's sockets: one listening socket and at most kMostConnections clients,
// every socket non-blocking, so the program never waits on a client. All of them are watched
// by one epoll descriptor, which is readable whenever a client connects, sends, or can take
// output that waits for it, and while work is left over from the last pass: a host that sleeps
// until it is readable wakes for the server.
//
// Every connection is bounded: its input (see LineFramer), its output (kMostWaitingOutput),
// how long output may wait while the client reads none (kStalledOutputSeconds), and how long it
// may stay open with nothing going on (kIdleCloseSeconds). The last slot is kept for a client of
// this machine when remote ones hold all the others.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "remote/listen_address.h"
#include "remote/remote_connection.h"

constexpr size_t kMostConnections = 8;
// A connection with nothing to run, no stream and nothing to send is closed after this long.
constexpr uint32_t kIdleCloseSeconds = 600;
// A client whose answers wait this long without a byte of them taken is dropped.
constexpr uint32_t kStalledOutputSeconds = 10;

class RemoteServer {
  public:
    // The server listening at `address` for clients `allowed` (see MayConnect), or a message
    // saying why it cannot.
    static std::variant<std::unique_ptr<RemoteServer>, std::string> Open(
        const ListenAddress& address, std::vector<AllowedNet> allowed = {});
    ~RemoteServer();
    RemoteServer(const RemoteServer&) = delete;
    RemoteServer& operator=(const RemoteServer&) = delete;

    // Readable when the server has something to do (see above).
    int WakeDescriptor() const { return epoll_; }
    uint16_t Port() const { return port_; }

    // Without waiting: reads what clients sent into their line framers, sends what waits for
    // them, and takes new connections (one past the limit is told so and closed). `now` is the
    // host's clock in ticks.
    void Pump(uint32_t now);
    // After the connections' input was acted on: closes those that are finished, dropped, idle
    // or not reading, and watches the others for what they wait for.
    void Settle(uint32_t now);
    // Keeps the wake descriptor readable (or not) for work left for the next pass.
    void WorkLeft(bool left);

    std::vector<std::unique_ptr<RemoteConnection>>& Connections() { return connections_; }

  private:
    struct Watch {
        uint32_t events = 0;  // what epoll watches the socket for; 0: not watched
        uint32_t lastActive = 0;
        uint64_t traffic = 0;
    };
    RemoteServer(int listener, int epoll, int workLeft, uint16_t port,
                 std::vector<AllowedNet> allowed)
        : listener_(listener),
          epoll_(epoll),
          workLeft_(workLeft),
          port_(port),
          allowed_(std::move(allowed)) {}
    void Accept(uint32_t now);
    bool HasRoomFor(Origin origin) const;
    void Read(RemoteConnection& c);
    void Follow(size_t i, uint32_t now);
    bool Expired(size_t i, uint32_t now) const;
    void WatchFor(size_t i, uint32_t events);

    int listener_;
    int epoll_;
    int workLeft_;  // an eventfd in the epoll set, readable while work is left
    bool workLeftSignalled_ = false;
    uint64_t accepted_ = 0;
    uint16_t port_;
    std::vector<AllowedNet> allowed_;
    std::vector<std::unique_ptr<RemoteConnection>> connections_;
    std::vector<Watch> watches_;
};
