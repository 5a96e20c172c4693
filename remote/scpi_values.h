#pragma once
// The values of the protocol: numbers written so that they read back bit for bit, quoted
// strings, definite-length blocks, and the parameters of a command read from its text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The shortest decimal text that reads back as exactly `value` in single precision ("0.1",
// "1e-07", "-0", "nan", "inf").
std::string RealText(float value);

// `text` in double quotes, each '"' in it written twice.
std::string QuotedString(std::string_view text);

// An IEEE 488.2 definite-length block: '#', the number of digits of the length, the length,
// the bytes ("#15hello"; "#10" when there are none).
std::string DefiniteBlock(std::string_view bytes);

// The order of a value's bytes in a block (FORM:BORD): SWAPped is little-endian, least
// significant byte first, as PC clients read by default; NORMal is big-endian.
enum class ByteOrder { Swapped, Normal };

// Values of 32 bits one after the other, as a block carries them.
std::string ValueBytes(std::span<const int32_t> values, ByteOrder order);
std::string ValueBytes(std::span<const float> values, ByteOrder order);

// One parameter as given: a quoted string (its text without the quotes, doubled quotes made
// single) or a bare word (a number or a mnemonic such as LEFT).
struct Parameter {
    enum class Kind { Text, Word };
    Kind kind = Kind::Word;
    std::string text;
};

// A whole number of the parameter (a bare word, also written as a real with nothing after its
// point, "5" or "5.0" or "5e0"); nothing when it is none.
std::optional<int64_t> IntegerOf(const Parameter& parameter);
// A real of the parameter; nothing when it is no number.
std::optional<float> RealOf(const Parameter& parameter);
