#pragma once
// A loopback echo server on a thread of its own, taking one client: the reference the command
// server's round trips are measured beside.

#include <cstdint>
#include <thread>

class EchoServer {
  public:
    EchoServer();
    ~EchoServer();
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;
    uint16_t Port() const { return port_; }

  private:
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};
