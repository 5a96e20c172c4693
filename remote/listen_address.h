#pragma once
// Where the command server listens: "[HOST:]PORT", the host 127.0.0.1 unless one is named; and
// the networks clients may come from (--allow ADDRESS[/PREFIX]).

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct ListenAddress {
    std::string host = "127.0.0.1";
    uint16_t port = 0;  // 0: any free port (for tests)
};

// The address of `text`, or a message saying what is wrong with it.
std::variant<ListenAddress, std::string> ParseListenAddress(std::string_view text);

// Whether the address reaches beyond this machine (it is no loopback address).
bool BeyondLoopback(const ListenAddress& address);

// IPv4 addresses whose first `prefixBits` bits are those of `address` (host byte order).
struct AllowedNet {
    uint32_t address = 0;
    int prefixBits = 32;
};

// "192.168.1.0/24" or "10.0.0.7" (a single address), or a message saying what is wrong.
std::variant<AllowedNet, std::string> ParseAllowedNet(std::string_view text);

// Who may connect: clients over loopback always; others only from an allowed network when any
// is named, from anywhere otherwise.
bool MayConnect(const std::vector<AllowedNet>& allowed, uint32_t client);

// Whether the address (host byte order) is a loopback one (127.0.0.0/8).
bool IsLoopback(uint32_t address);
