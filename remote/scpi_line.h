#pragma once
// A line of commands read apart: the commands separated by ';' (outside quotes), each a
// header and its parameters separated by ','. Strings are in double or single quotes, the quote
// that opened one written twice inside it.
//
// Blanks and tabs around the parts are ignored. Only printable ASCII may appear in a line,
// inside quotes too. (Which command a header names, beneath the path the one before it left,
// the dispatcher decides.)

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "remote/scpi_error.h"
#include "remote/scpi_values.h"

struct CommandText {
    std::string header;
    std::vector<Parameter> parameters;
};

// The commands of the line (without its line end), or the error that makes it none: a byte
// outside printable ASCII (-101), a quote not closed or an empty parameter (-102).
std::variant<std::vector<CommandText>, ScpiError> SplitLine(std::string_view line);
