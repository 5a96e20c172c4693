/*
 * Converts between the protocol's text or bytes and the program's numbers. RealText and RealOf are
 * a pair that must keep to single precision on both sides, while IntegerOf goes through a double
 * to accept forms such as "5e0". ValueBytes makes only the raw bytes of the values; the length
 * prefix of a block comes from DefiniteBlock.
 */
#include "remote/scpi_values.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

std::string RealText(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating NUL, so the end of the text is taken from result.ptr.
    return std::string(text, result.ptr);
}

std::string QuotedString(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

std::string DefiniteBlock(std::string_view bytes) {
    const std::string length = std::to_string(bytes.size());
    if (bytes.empty()) {
        return "#10";
    }
    // 1200 bytes are announced as "#41200": four digits of length, then the length.
    return "#" + std::to_string(length.size()) + length + std::string(bytes);
}

namespace {

template <typename T>
std::string WordBytes(std::span<const T> values, ByteOrder order) {
    // Four bytes a value; the bit_cast below compiles only for types of that size.
    std::string out(values.size() * 4, '\0');
    char* at = out.data();
    for (const T v : values) {
        const auto word = std::bit_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) {
            // Shifting the value makes the result independent of the machine's own byte order: 1
            // becomes 01 00 00 00 when Swapped, 00 00 00 01 otherwise.
            const int shift = order == ByteOrder::Swapped ? 8 * i : 24 - 8 * i;
            *at++ = static_cast<char>((word >> shift) & 0xFF);
        }
    }
    return out;
}

}  // namespace

std::string ValueBytes(std::span<const int32_t> values, ByteOrder order) {
    return WordBytes(values, order);
}

std::string ValueBytes(std::span<const float> values, ByteOrder order) {
    return WordBytes(values, order);
}

namespace {

// The number of the whole word, or nothing: a leading '+' is allowed, nothing may follow.
std::optional<double> NumberOf(const Parameter& parameter) {
    if (parameter.kind != Parameter::Kind::Word || parameter.text.empty()) {
        return std::nullopt;
    }
    std::string_view text = parameter.text;
    // from_chars does not accept a leading '+', so it is removed first.
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<int64_t> IntegerOf(const Parameter& parameter) {
    const std::optional<double> value = NumberOf(parameter);
    // from_chars also reads "inf" and "nan", hence the finite test. The limit of 9.0e15 lies just
    // below 2^53, so each whole number accepted is exact in a double and fits the cast.
    if (!value || !std::isfinite(*value) || std::trunc(*value) != *value ||
        std::fabs(*value) > 9.0e15) {
        return std::nullopt;
    }
    return static_cast<int64_t>(*value);
}

std::optional<float> RealOf(const Parameter& parameter) {
    if (parameter.kind != Parameter::Kind::Word || parameter.text.empty()) {
        return std::nullopt;
    }
    // Read directly as a float so that a value written by RealText comes back bit for bit.
    std::string_view text = parameter.text;
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left over ("5V") or a value beyond float's range ("1e39") gives nothing, but "nan" and
    // "inf" pass, so a caller that needs a finite number must test for it.
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}
