#pragma once
// The bus command texts of the Capital Equipment card: the words IFC, UNT, UNL, REN, MTA, MLA,
// LISTEN nn, TALK nn (a bus address of one or two digits, 0 to 32) and DATA '...' (the bytes
// between the apostrophes), separated by blanks.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct BusCommand {
    std::string word;
    int address = 0;   // LISTEN, TALK
    std::string data;  // DATA
};

// The commands of a text in order; nothing when any of it is not a bus command.
std::optional<std::vector<BusCommand>> ParseBusText(std::string_view text);
