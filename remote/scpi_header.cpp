#include "remote/scpi_header.h"

#include <span>
#include <vector>

#include "base/dos_names.h"

namespace {

std::string_view ShortForm(std::string_view longForm) {
    size_t n = 0;
    while (n < longForm.size() && !(longForm[n] >= 'a' && longForm[n] <= 'z')) {
        ++n;
    }
    return longForm.substr(0, n);
}

// The digits that end a node ("2" of "AXIS2").
std::string_view TrailingDigits(std::string_view node) {
    size_t n = node.size();
    while (n > 0 && node[n - 1] >= '0' && node[n - 1] <= '9') {
        --n;
    }
    return node.substr(n);
}

bool NodeMatches(const HeaderPattern::Node& node, std::string_view given) {
    if (node.any) {
        return !given.empty();
    }
    if (node.suffix) {
        given.remove_suffix(TrailingDigits(given).size());
    }
    return EqualIgnoringCase(given, node.text) || EqualIgnoringCase(given, ShortForm(node.text));
}

std::vector<std::string_view> HeaderNodes(std::string_view header) {
    std::vector<std::string_view> nodes;
    if (header.starts_with(':')) {
        header.remove_prefix(1);
    }
    size_t at = 0;
    for (;;) {
        const size_t colon = header.find(':', at);
        nodes.push_back(header.substr(at, colon == std::string_view::npos ? colon : colon - at));
        if (colon == std::string_view::npos) {
            return nodes;
        }
        at = colon + 1;
    }
}

// Matches nodes from `p` and `h` on; an optional node is tried both present and left out.
bool MatchFrom(std::span<const HeaderPattern::Node> pattern, size_t p,
               const std::vector<std::string_view>& header, size_t h, std::string& captured) {
    if (p == pattern.size()) {
        return h == header.size();
    }
    const HeaderPattern::Node& node = pattern[p];
    if (h < header.size() && NodeMatches(node, header[h]) &&
        MatchFrom(pattern, p + 1, header, h + 1, captured)) {
        if (node.any) {
            captured = std::string(header[h]);
        } else if (node.suffix) {
            captured = std::string(TrailingDigits(header[h]));
        }
        return true;
    }
    return node.optional && MatchFrom(pattern, p + 1, header, h, captured);
}

}  // namespace

std::optional<std::string> HeaderPattern::Match(std::string_view header) const {
    const bool query = header.ends_with('?');
    if (query != query_) {
        return std::nullopt;
    }
    if (query) {
        header.remove_suffix(1);
    }
    std::string captured;
    if (!MatchFrom(std::span(nodes_).first(count_), 0, HeaderNodes(header), 0, captured)) {
        return std::nullopt;
    }
    return captured;
}
