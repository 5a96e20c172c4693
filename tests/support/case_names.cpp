/*
 * Cuts the text into parts in one pass from left to right. A run of letters and digits stays
 * whole, a prose separator adds no part, a run of blanks in literal text adds one, and each
 * remaining character goes through WordFor. Single underscores then join the parts. Numbers are
 * printed first and take the same path in prose mode.
 */
#include "tests/support/case_names.h"

#include <cctype>
#include <iomanip>
#include <sstream>
#include <vector>

namespace {

// Consulted only for prose. Literal text skips it, which is why WordFor also has words for the
// brackets, comma, colon and underscore.
bool PartsProse(char c) {
    return c == ' ' || c == '(' || c == ')' || c == ',' || c == ':' || c == '_';
}

std::string WordFor(char c) {
    switch (c) {
        case '+':
            return "Plus";
        case '-':
            return "Minus";
        case '.':
            return "Dot";
        case ';':
            return "Semicolon";
        case '\'':
            return "Apostrophe";
        case '"':
            return "Quote";
        case '`':
            return "Backquote";
        case '~':
            return "Tilde";
        case '\\':
            return "Backslash";
        case '|':
            return "Bar";
        case '/':
            return "Slash";
        case '?':
            return "Question";
        case '!':
            return "Exclamation";
        case '#':
            return "Hash";
        case '*':
            return "Star";
        case '=':
            return "Equals";
        case ',':
            return "Comma";
        case ':':
            return "Colon";
        case '(':
            return "OpenBracket";
        case ')':
            return "CloseBracket";
        case '_':
            return "Underscore";
        case '\t':
            return "Tab";
        case '\r':
            return "CR";
        case '\n':
            return "LF";
        case '\0':
            return "NUL";
        default:
            break;
    }
    constexpr char kHex[] = "0123456789ABCDEF";
    // The unsigned cast keeps a negative char from giving a negative index. Byte 0xC3 gives 12 and
    // 3, hence "xC3".
    const auto byte = static_cast<unsigned char>(c);
    return std::string{'x', kHex[byte >> 4], kHex[byte & 15]};
}

bool Alphanumeric(char c) {
    // std::isalnum is undefined for negative values other than EOF, so the byte is made unsigned
    // first.
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::string CaseName(std::string_view text, CaseText kind) {
    std::vector<std::string> parts;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        size_t end = i + 1;
        if (Alphanumeric(c)) {
            while (end < text.size() && Alphanumeric(text[end])) {
                ++end;
            }
            parts.emplace_back(text.substr(i, end - i));
        } else if (kind == CaseText::Prose && PartsProse(c)) {
            // Nothing: the parts on either side are joined with an underscore.
        } else if (c == ' ') {
            while (end < text.size() && text[end] == ' ') {
                ++end;
            }
            // Reached only for literal text, as prose takes its blanks in the branch above: one
            // blank gives "Blank", three give "3Blanks".
            parts.push_back(end - i == 1 ? "Blank" : std::to_string(end - i) + "Blanks");
        } else {
            parts.push_back(WordFor(c));
        }
        i = end;
    }
    // Prose made only of separators, such as "(,)", also ends up here.
    if (parts.empty()) {
        return "Empty";
    }
    std::string name = parts.front();
    for (size_t i = 1; i < parts.size(); ++i) {
        name += '_' + parts[i];
    }
    return name;
}

std::string CaseName(double value) {
    std::ostringstream text;
    // Values that agree in their first ten digits get the same name.
    text << std::setprecision(10) << value;
    return CaseName(text.str());
}
