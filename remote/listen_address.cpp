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

bool IsLoopback(uint32_t address) {
    return address >> 24 == 127;
}

bool BeyondLoopback(const ListenAddress& address) {
    in_addr parsed{};
    return inet_pton(AF_INET, address.host.c_str(), &parsed) != 1 ||
           !IsLoopback(ntohl(parsed.s_addr));
}

std::variant<AllowedNet, std::string> ParseAllowedNet(std::string_view text) {
    const auto wrong = [&] {
        return "--allow needs an IPv4 address with an optional prefix length, such as "
               "192.168.1.0/24, not \"" +
               std::string(text) + "\"";
    };
    AllowedNet net;
    std::string_view address = text;
    if (const size_t slash = text.find('/'); slash != std::string_view::npos) {
        address = text.substr(0, slash);
        const std::string_view bits = text.substr(slash + 1);
        const auto [end, ec] =
            std::from_chars(bits.data(), bits.data() + bits.size(), net.prefixBits);
        if (bits.empty() || ec != std::errc() || end != bits.data() + bits.size() ||
            net.prefixBits < 0 || net.prefixBits > 32) {
            return wrong();
        }
    }
    in_addr parsed{};
    if (inet_pton(AF_INET, std::string(address).c_str(), &parsed) != 1) {
        return wrong();
    }
    net.address = ntohl(parsed.s_addr);
    return net;
}

bool MayConnect(const std::vector<AllowedNet>& allowed, uint32_t client) {
    if (allowed.empty() || IsLoopback(client)) {
        return true;
    }
    for (const AllowedNet& net : allowed) {
        const uint32_t mask = net.prefixBits == 0 ? 0 : ~uint32_t{0} << (32 - net.prefixBits);
        if ((client & mask) == (net.address & mask)) {
            return true;
        }
    }
    return false;
}
