#pragma once
// Command headers as SCPI writes them: nodes separated by ':', each given in its short form
// (the capital letters of the pattern) or its long form (all of it), in any case; nodes in
// brackets may be left out; a query ends with '?'. A node "<>" in a pattern stands for any one
// node of the header, which is handed back (the mnemonic of SETT:<mnemonic>). A node ending in
// '#' takes a numeric suffix ("AXIS#" matches AXIS, AXIS2, axis3), whose digits are handed back
// (none when the suffix was left out).

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// A pattern (such as "SYSTem:ERRor[:NEXT]?") taken apart once, where it is written: the table of
// commands is built of them at compile time, so a command's lookup reads only its header, and a
// pattern of more nodes than kMaxNodes does not compile there.
class HeaderPattern {
  public:
    static constexpr size_t kMaxNodes = 6;

    struct Node {
        // The long form; the short form is its leading capitals, digits and '*'.
        std::string_view text;
        bool optional = false;
        bool any = false;
        bool suffix = false;  // the node takes a numeric suffix
    };

    // Not explicit: tables and callers write their patterns as text.
    constexpr HeaderPattern(const char* pattern) : HeaderPattern(std::string_view(pattern)) {}
    constexpr HeaderPattern(std::string_view pattern) : text_(pattern) {
        if (pattern.ends_with('?')) {
            query_ = true;
            pattern.remove_suffix(1);
        }
        size_t at = 0;
        while (at < pattern.size()) {
            bool optional = false;
            if (pattern[at] == '[') {
                optional = true;
                ++at;
            }
            if (at < pattern.size() && pattern[at] == ':') {
                ++at;
            }
            size_t end = at;
            while (end < pattern.size() && pattern[end] != ':' && pattern[end] != '[' &&
                   pattern[end] != ']') {
                ++end;
            }
            Add(pattern.substr(at, end - at), optional);
            at = end;
            if (at < pattern.size() && pattern[at] == ']') {
                ++at;
            }
        }
    }

    // The pattern as written.
    constexpr std::string_view Text() const { return text_; }

    // Whether `header` is one of the pattern's forms; the text of the header's node where the
    // pattern has "<>", or the suffix where it has '#', empty when it has neither. Nothing when
    // it does not match.
    std::optional<std::string> Match(std::string_view header) const;

  private:
    constexpr void Add(std::string_view text, bool optional) {
        if (count_ == kMaxNodes) {
            throw std::length_error("a command header pattern has more nodes than kMaxNodes");
        }
        const bool suffix = text.ends_with('#');
        if (suffix) {
            text.remove_suffix(1);
        }
        nodes_[count_++] = {text, optional, text == "<>", suffix};
    }

    std::string_view text_;
    std::array<Node, kMaxNodes> nodes_{};
    size_t count_ = 0;
    bool query_ = false;
};

// The same for a pattern used once, such as a parameter word's ("MINimum").
inline std::optional<std::string> MatchHeader(const HeaderPattern& pattern,
                                              std::string_view header) {
    return pattern.Match(header);
}
