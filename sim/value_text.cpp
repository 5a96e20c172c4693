#include "sim/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::optional<double> ParseValue(std::string_view text) {
    // from_chars takes neither a leading plus nor blanks, and would also take "inf" and "nan",
    // which no counter reads.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return std::nullopt;
        }
    }
    if (text.empty() || text.find_first_not_of("0123456789.Ee+-") != std::string_view::npos ||
        text.front() == '+') {
        return std::nullopt;
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

double RoundToSignificant(double value, int digits) {
    if (value == 0 || !std::isfinite(value)) {
        return value;
    }
    // Printing in exponent form rounds in decimal, which is what the counter's display does.
    char text[32];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    return std::strtod(text, nullptr);
}

std::string IntegerReply(long long value) {
    return std::to_string(value);
}

std::string RealReply(double value) {
    if (value == 0) {
        return "0";  // never "-0"
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3G", value);
    return text;
}
