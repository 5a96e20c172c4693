/*
 * Turns a bus command text into a list of commands, or into nothing if any part is malformed.
 * ParseBusText takes words from a BusText reader, whose position only moves forward, and each word
 * decides what is read next: an address, a quoted string or no argument. The commands own copies
 * of their text, so the list does not depend on the input staying alive.
 */
#include "link/transport/bus_text.h"

#include <algorithm>
#include <array>

namespace {

// Bus words without an argument.
constexpr std::array<std::string_view, 6> kPlainWords{"IFC", "UNT", "UNL", "REN", "MTA", "MLA"};
constexpr int kHighestBusAddress = 32;

std::optional<int> BusAddress(std::string_view digits) {
    // At most two digits get past this check: "8" and "08" both give 8, while "33" fails the limit
    // below. A missing address arrives as an empty word and is refused here.
    if (digits.empty() || digits.size() > 2 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int address =
        digits.size() == 1 ? digits[0] - '0' : (digits[0] - '0') * 10 + digits[1] - '0';
    return address <= kHighestBusAddress ? std::optional<int>(address) : std::nullopt;
}

// Reads a bus command text from left to right.
class BusText {
  public:
    explicit BusText(std::string_view text) : text_(text) {}

    bool AtEnd() {
        // Trailing blanks are skipped first, or they would be read as an empty word and the whole
        // text refused.
        SkipBlanks();
        return at_ >= text_.size();
    }
    std::string_view Word() {
        SkipBlanks();
        const size_t start = at_;
        while (at_ < text_.size() && text_[at_] != ' ') {
            ++at_;
        }
        return text_.substr(start, at_ - start);
    }
    // The text between a pair of apostrophes.
    std::optional<std::string_view> Quoted() {
        SkipBlanks();
        if (at_ >= text_.size() || text_[at_] != '\'') {
            return std::nullopt;
        }
        // Data end at the next apostrophe, with no escape for one inside; blanks and carriage
        // returns between the quotes are kept.
        const size_t close = text_.find('\'', at_ + 1);
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view inside = text_.substr(at_ + 1, close - at_ - 1);
        at_ = close + 1;
        return inside;
    }

  private:
    void SkipBlanks() {
        while (at_ < text_.size() && text_[at_] == ' ') {
            ++at_;
        }
    }

    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace

// A text of nothing but blanks is valid and gives an empty list.
std::optional<std::vector<BusCommand>> ParseBusText(std::string_view text) {
    std::vector<BusCommand> commands;
    BusText reader(text);
    while (!reader.AtEnd()) {
        BusCommand command;
        command.word = reader.Word();
        if (command.word == "LISTEN" || command.word == "TALK") {
            const std::optional<int> address = BusAddress(reader.Word());
            if (!address) {
                return std::nullopt;
            }
            command.address = *address;
        } else if (command.word == "DATA") {
            const std::optional<std::string_view> data = reader.Quoted();
            if (!data) {
                return std::nullopt;
            }
            command.data = *data;
        } else if (std::find(kPlainWords.begin(), kPlainWords.end(), command.word) ==
                   kPlainWords.end()) {
            return std::nullopt;
        }
        commands.push_back(std::move(command));
    }
    return commands;
}
