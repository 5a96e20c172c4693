#pragma once
// A line of commands read apart: the commands separated by ';' (outside quotes), each a
// header and its parameters separated by ','.
//
// Every command of a line is written in full, from its first node ("SCAN:COUN 2;SCAN:COUN?");
// a ':' before the first node is allowed. Blanks and tabs around the parts are ignored. Only
// printable ASCII may appear in a line, inside quotes too.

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
