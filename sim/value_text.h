#pragma once
// Numbers in the counter's command texts: the values it reads and the replies it writes.

#include <optional>
#include <string>
#include <string_view>

// An integer, a decimal or an exponent form ("5", "-.500E-01", "1E7", "+2."), whole text only.
// Anything else, including the asterisks of a value that did not fit its field, gives nothing.
std::optional<double> ParseValue(std::string_view text);

double RoundToSignificant(double value, int digits);

// A reply of an integer setting or a count: plain decimal.
std::string IntegerReply(long long value);
// A reply of a real setting: at most 3 significant digits, plain or exponent form by magnitude,
// at most 9 characters ("-0.05", "12.3", "1.2E-05", "1E+07").
std::string RealReply(double value);
