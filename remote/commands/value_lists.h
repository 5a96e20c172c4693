#pragma once
// Answers that are lists of values: numbers separated by commas (reals so that they read back
// bit for bit), or after FORM REAL,32 a definite-length block of little-endian values.

#include <span>
#include <string>
#include <type_traits>

#include "remote/commands/remote_commands.h"
#include "remote/scpi_values.h"

template <typename T>
std::string Joined(std::span<const T> values) {
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        if constexpr (std::is_same_v<T, float>) {
            line += RealText(values[i]);
        } else {
            line += std::to_string(values[i]);
        }
    }
    return line;
}

// The values in the connection's form (FORM).
template <typename T>
void AnswerValues(Request& r, std::span<const T> values) {
    if (r.connection.form == DataForm::Real32) {
        r.Answer(DefiniteBlock(LittleEndianBytes(values)));
    } else {
        r.Answer(Joined(values));
    }
}
