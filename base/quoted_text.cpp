/*
 * Converts one byte at a time, through unsigned char so that 0xE9 compares as 233 and comes out as
 * \xe9, not as a negative number.
 */
#include "base/quoted_text.h"

#include <cstdio>

std::string QuotedText(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte > 126 || c == '"' || c == '\\') {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}
