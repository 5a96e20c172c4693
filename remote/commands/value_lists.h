#pragma once
// Answers that are lists of values: numbers separated by commas (reals so that they read back
// bit for bit), or after FORM REAL,32 or INT,32 a definite-length block.

#include <charconv>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "remote/commands/request.h"
#include "remote/scpi_values.h"

template <typename T>
std::string Joined(std::span<const T> values) {
    // Written in place: a real takes at most 15 characters and its comma, a count 11 and its.
    std::string line(values.size() * 16, '\0');
    char* at = line.data();
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            *at++ = ',';
        }
        at = std::to_chars(at, line.data() + line.size(), values[i]).ptr;
    }
    line.resize(static_cast<size_t>(at - line.data()));
    return line;
}

// The values in the connection's form (FORM): text, or a block of float32 (REAL,32; counts
// as reals too) or of int32 (INT,32, which only counts are given in; see FormTakesReals), in
// the connection's byte order.
template <typename T>
void AnswerValues(Request& r, std::span<const T> values) {
    const ScpiSession& session = r.connection.session;
    if (session.form == DataForm::Ascii) {
        r.Answer(Joined(values));
    } else if constexpr (std::is_same_v<T, int32_t>) {
        if (session.form == DataForm::Int32) {
            r.Answer(DefiniteBlock(ValueBytes(values, session.order)));
        } else {
            const std::vector<float> reals(values.begin(), values.end());
            r.Answer(DefiniteBlock(ValueBytes(std::span(reals), session.order)));
        }
    } else {
        r.Answer(DefiniteBlock(ValueBytes(values, session.order)));
    }
}

// Whether values that are no counts may be answered: not under FORM INT,32, which fails the
// command with -221 saying that `what` holds no counts.
inline bool FormTakesReals(Request& r, const std::string& what) {
    if (r.connection.session.form != DataForm::Int32) {
        return true;
    }
    r.Fail(ScpiCode::SettingsConflict,
           what +
               " holds no counts, and FORM INT,32 gives counts only (FORM REAL,32 gives "
               "every trace)");
    return false;
}
