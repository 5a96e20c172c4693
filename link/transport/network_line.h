#pragma once
// A line to the counter over a raw TCP connection: a serial device server that puts the bytes on
// its serial port as they come (it sets the baud rate itself), or a GPIB-Ethernet controller
// that takes the same "++" commands as the USB ones. A device named "tcp:HOST:PORT" is such a
// connection wherever a serial device can be named.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "link/transport/serial_line.h"

constexpr std::string_view kNetworkPrefix = "tcp:";

// The port of a GPIB-Ethernet controller when "tcp:HOST" names none.
constexpr int kGpibControllerPort = 1234;

// How long a connection may take to be accepted: the server is on the local network.
constexpr std::chrono::milliseconds kConnectBudget{3000};

struct NetworkAddress {
    std::string host;
    std::string port;
};

bool IsNetworkDevice(std::string_view device);

// "tcp:HOST:PORT", or "tcp:HOST" when `defaultPort` is given; "[ADDRESS]" for an IPv6 host.
// Nothing when the text is not of that form or the port is not 1 to 65535.
std::optional<NetworkAddress> ParseNetworkDevice(std::string_view device,
                                                 std::optional<int> defaultPort = std::nullopt);

// Connects within `budget`; the descriptor is non-blocking and sends each write at once (no
// coalescing delay). A refused or unreachable server fails with its errno; a host name that
// does not resolve fails with the resolver's text.
OpenedLine OpenNetworkLine(const NetworkAddress& address,
                           std::chrono::milliseconds budget = kConnectBudget);

// The line a device names: a network connection for "tcp:" (with `defaultPort` when it names
// none), else the serial device. A "tcp:" text of another form fails with EINVAL and a reason
// that shows the form.
OpenedLine OpenLine(const std::string& device, std::optional<int> defaultPort = std::nullopt);
