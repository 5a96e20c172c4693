#pragma once
// Fixed-format number texts: numbers written with the program's format strings, and numbers read
// out of fixed-width text fields.
//
// Format strings are literals such as "(1p,g10.3,a1)", "(f8.0,a1)", "(1p,e7.0,a1)", "(i4)" or
// "(a3,f14.0,a1)". Items, separated by commas, case-insensitive:
//   iw      integer, right-justified in w characters
//   fw.d    fixed point with d decimals
//   ew.d    exponent form; .ddd without a scale factor, d.ddd after 1p
//   gw.d    general: plain (F form followed by four blanks) or exponent form by magnitude
//   1p      scale factor for the E and G items that follow (one digit before the point)
//   aw      a text item: the next text value, cut or padded to w characters; an a1 item that has
//           no text value left writes a NUL, the terminator of texts handed to the screen
// Numbers are right-justified; where digits follow the decimal point no zero is written before
// it (.150); a value that does not fit fills its field with asterisks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using FormatValue = std::variant<double, std::string_view>;

// Writes `values` with `format`; numeric items take numbers, A items take texts, in order.
std::string FormatValues(std::string_view format, const std::vector<FormatValue>& values);

// The common case: one number, with a trailing a1 item giving the NUL.
std::string FormatNumber(std::string_view format, double value);

// Reading a field of `width` characters from the start of `text`: blanks are ignored, an
// all-blank field reads 0, a carriage return or line feed ends the field early (the rest counts
// as blank), and a field shorter than `width` because the text ends is read as far as it goes.
// A text that is not a number gives no value.
std::optional<int32_t> ReadIntegerField(std::string_view text, int width);
// Decimal point and exponent are honoured; there are no implied decimals.
std::optional<float> ReadRealField(std::string_view text, int width);
