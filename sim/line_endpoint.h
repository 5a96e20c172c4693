#pragma once
// Where ql530-sim serves its counter: a fresh pseudo-terminal, or an existing serial device.
// Failures throw std::runtime_error with a line that names the device and the error.

#include <string>

class LineEndpoint {
  public:
    // A pseudo-terminal whose slave side is raw (8 data bits, no echo, no CR/LF translation).
    // The endpoint keeps a slave descriptor of its own, so the master never sees a hang-up
    // when a client closes the slave and another opens it.
    static LineEndpoint OpenPseudoTerminal();
    // A serial device in raw mode at 19200 baud, 8 data bits, no parity, 2 stop bits.
    static LineEndpoint OpenSerialDevice(const std::string& path);

    LineEndpoint(LineEndpoint&& other) noexcept;
    LineEndpoint& operator=(LineEndpoint&&) = delete;
    LineEndpoint(const LineEndpoint&) = delete;
    ~LineEndpoint();

    int Descriptor() const { return fd_; }             // non-blocking, for reading and writing
    const std::string& Path() const { return path_; }  // what a client opens

  private:
    LineEndpoint(int fd, int heldSlave, std::string path)
        : fd_(fd), heldSlave_(heldSlave), path_(std::move(path)) {}

    int fd_;
    int heldSlave_;  // -1 for a serial device
    std::string path_;
};
