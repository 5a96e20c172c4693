#include "remote/listen_address.h"

#include <arpa/inet.h>

#include <charconv>

std::variant<ListenAddress, std::string> ParseListenAddress(std::string_view text) {
    ListenAddress address;
    std::string_view port = text;
    if (const size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        address.host = std::string(text.substr(0, colon));
        port = text.substr(colon + 1);
        in_addr parsed{};
        if (inet_pton(AF_INET, address.host.c_str(), &parsed) != 1) {
            return "--listen needs an IPv4 address such as 127.0.0.1 before the port, not \"" +
                   address.host + "\"";
        }
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value > 65535) {
        return "--listen needs a port from 0 to 65535, not \"" + std::string(port) + "\"";
    }
    address.port = static_cast<uint16_t>(value);
    return address;
}
