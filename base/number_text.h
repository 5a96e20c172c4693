#pragma once
// Fixed-format number texts: numbers written with the program's format strings, and numbers read
// out of fixed-width text fields.
//
// Format strings are literals such as "(1p,g10.3,a1)", "(f8.0,a1)", "(1p,e7.0,a1)", "(i4)" or
// "(a3,f14.0,a1)". Items, separated by commas, case-insensitive:
//   iw      integer (the value rounded to the nearest), right-justified in w characters
//   fw.d    fixed point with d decimals
//   ew.d    exponent form; .ddd without a scale factor, d.ddd after 1p
//   gw.d    general: plain (F form followed by four blanks) or exponent form by magnitude
//   1p      scale factor for the E and G items that follow (one digit before the point); 0p
//           ends it
//   aw      a text item: the next text value, cut to its first w characters or padded with
//           blanks on the left; a without w writes the whole text; an a1 item that has no text
//           value left writes a NUL, the terminator of texts handed to the screen
// An item may carry a repeat count ("4i5"); blanks in a format are ignored ("(i3  )").
// Numbers are right-justified and correctly rounded from the double given, halves away from
// zero; where digits follow the decimal point no zero is written before it (.150); a minus sign
// is written only when a digit other than 0 is; a value that does not fit, or is not finite,
// fills its field with asterisks. Output stops at the first number item that has no value left.
// A format that is not one of these, or values of the wrong kind, throw std::invalid_argument:
// formats are literals of the program, so this is a fault of the program, not of its input.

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
// A NUL, which ends every text of the program, ends the field as well. A sign with no digits,
// a number out of the range of the result, and a text that is not a number give no value.
std::optional<int32_t> ReadIntegerField(std::string_view text, int width);
// Decimal point and exponent are honoured; there are no implied decimals.
std::optional<float> ReadRealField(std::string_view text, int width);
