#pragma once
// Where the command server listens: "[HOST:]PORT", the host 127.0.0.1 unless one is named.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

struct ListenAddress {
    std::string host = "127.0.0.1";
    uint16_t port = 0;  // 0: any free port (for tests)
};

// The address of `text`, or a message saying what is wrong with it.
std::variant<ListenAddress, std::string> ParseListenAddress(std::string_view text);
