#pragma once
// Where ql530-sim serves its counter over the network (--tcp [HOST:]PORT): a listening TCP
// socket, as a serial device server or a GPIB-Ethernet controller offers one. Failures throw
// std::runtime_error with a line that names the address and the error.

#include <string>

class TcpListener {
  public:
    // Listens on `host` (an address, or a name that resolves to one) and `port`; port 0 takes a
    // free one.
    static TcpListener Listen(const std::string& host, int port);

    TcpListener(TcpListener&& other) noexcept;
    TcpListener& operator=(TcpListener&&) = delete;
    TcpListener(const TcpListener&) = delete;
    ~TcpListener();

    int Descriptor() const { return fd_; }
    // What a client names to connect: "tcp:HOST:PORT", with the port actually taken.
    const std::string& Address() const { return address_; }

  private:
    TcpListener(int fd, std::string address) : fd_(fd), address_(std::move(address)) {}

    int fd_;
    std::string address_;
};
