/*
 * Opens the line the simulator serves on and owns its descriptors until destruction. Both
 * factories open without blocking, wrap the descriptors in an endpoint and only then call MakeRaw,
 * so an exception from it still closes them. Every error goes through Fail, which throws.
 */
#include "sim/line_endpoint.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

[[noreturn]] void Fail(const std::string& what, int error) {
    throw std::runtime_error(what + ": " + std::strerror(error));
}

void MakeRaw(int fd, const std::string& name) {
    termios attributes{};
    if (tcgetattr(fd, &attributes) != 0) {
        Fail("Cannot read the line settings of " + name, errno);
    }
    cfmakeraw(&attributes);
    // CLOCAL ignores the modem control lines, so a missing carrier does not hang up the line.
    attributes.c_cflag |= CLOCAL | CREAD | CSTOPB;
    attributes.c_cflag &= ~(CRTSCTS | PARENB);
    attributes.c_iflag &= ~(IXON | IXOFF | IXANY);
    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = 0;
    cfsetispeed(&attributes, B19200);
    cfsetospeed(&attributes, B19200);
    if (tcsetattr(fd, TCSANOW, &attributes) != 0) {
        Fail("Cannot set the line settings of " + name, errno);
    }
}

}  // namespace

LineEndpoint LineEndpoint::OpenPseudoTerminal() {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0) {
        Fail("Cannot open a pseudo-terminal", errno);
    }
    const char* name = nullptr;
    if (grantpt(master) != 0 || unlockpt(master) != 0 || (name = ptsname(master)) == nullptr) {
        // close may overwrite errno, so the cause is saved first.
        int error = errno;
        close(master);
        Fail("Cannot prepare the pseudo-terminal", error);
    }
    // ptsname returns a static buffer that a later call may overwrite, hence the copy.
    std::string path = name;
    int slave = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0) {
        int error = errno;
        close(master);
        Fail("Cannot open " + path, error);
    }
    LineEndpoint endpoint(master, slave, path);
    MakeRaw(slave, path);
    return endpoint;
}

LineEndpoint LineEndpoint::OpenSerialDevice(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        Fail("Cannot open " + path, errno);
    }
    LineEndpoint endpoint(fd, -1, path);
    MakeRaw(fd, path);
    // Drops bytes queued in either direction before the raw settings applied, so they are not
    // taken for commands.
    tcflush(fd, TCIOFLUSH);
    return endpoint;
}

// The source is left with -1 in both descriptors, so its destructor closes nothing and each
// descriptor is closed once.
LineEndpoint::LineEndpoint(LineEndpoint&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      heldSlave_(std::exchange(other.heldSlave_, -1)),
      path_(std::move(other.path_)) {}

LineEndpoint::~LineEndpoint() {
    if (heldSlave_ >= 0) {
        close(heldSlave_);
    }
    if (fd_ >= 0) {
        close(fd_);
    }
}
