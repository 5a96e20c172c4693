/*
 * Turns the parameters of one remote command into typed values. A reader that cannot accept its
 * parameter records the reason through r.Fail and hands back an empty result, so callers chain the
 * readers, each run only if the one before gave a value, and a command fails with a single error.
 * The readers index the parameter list directly, so ParameterCount or a look at the list's size
 * must come first. TraceAxis builds on WordChoice and Region on WholeNumber, whose failures pass
 * through unchanged.
 */
#include "remote/commands/command_arguments.h"

#include <cmath>

#include "display/channels.h"
#include "remote/scpi_header.h"

// Both bounds are inclusive: 3, 3 demands exactly three parameters and 0, 0 none.
bool ParameterCount(Request& r, size_t least, size_t most) {
    const size_t n = r.command.parameters.size();
    if (n < least) {
        r.Fail(ScpiCode::MissingParameter, r.command.header + " needs " + std::to_string(least));
        return false;
    }
    if (n > most) {
        r.Fail(ScpiCode::ParameterNotAllowed,
               r.command.header + " takes at most " + std::to_string(most));
        return false;
    }
    return true;
}

std::optional<int64_t> WholeNumber(Request& r, size_t i, int64_t lo, int64_t hi,
                                   std::optional<int64_t> byDefault) {
    const Parameter& parameter = r.command.parameters[i];
    // Only an unquoted word can stand for a bound. The default is returned without a test against
    // lo and hi, so a caller must pass one that lies within them.
    if (parameter.kind == Parameter::Kind::Word) {
        if (MatchHeader("MINimum", parameter.text)) {
            return lo;
        }
        if (MatchHeader("MAXimum", parameter.text)) {
            return hi;
        }
        if (byDefault && MatchHeader("DEFault", parameter.text)) {
            return byDefault;
        }
    }
    const std::optional<int64_t> value = IntegerOf(parameter);
    if (!value) {
        r.Fail(ScpiCode::DataTypeError, "\"" + parameter.text + "\" is no whole number");
        return std::nullopt;
    }
    // Both ends belong to the range: with 1 to 50, 50 passes and 51 is refused.
    if (*value < lo || *value > hi) {
        r.Fail(ScpiCode::DataOutOfRange, parameter.text + " is not within " + std::to_string(lo) +
                                             " to " + std::to_string(hi));
        return std::nullopt;
    }
    return value;
}

std::optional<float> RealNumber(Request& r, size_t i) {
    const Parameter& parameter = r.command.parameters[i];
    const std::optional<float> value = RealOf(parameter);
    if (!value) {
        r.Fail(ScpiCode::DataTypeError, "\"" + parameter.text + "\" is no number");
        return std::nullopt;
    }
    // Without this test a NaN would reach the callers, where each ordered comparison with it is
    // false.
    if (!std::isfinite(*value)) {
        r.Fail(ScpiCode::DataOutOfRange, parameter.text + " is no finite number");
        return std::nullopt;
    }
    return value;
}

// The array behind a braced list lasts until the caller's full expression ends, which is long
// enough because the span is not kept after the call.
std::optional<size_t> WordChoice(Request& r, size_t i, std::initializer_list<const char*> words) {
    return WordChoice(r, i, std::span(words.begin(), words.size()));
}

// The result is the position in `words`, so reordering a caller's list changes what each index
// means to it. The first match wins.
std::optional<size_t> WordChoice(Request& r, size_t i, std::span<const char* const> words) {
    const Parameter& parameter = r.command.parameters[i];
    size_t index = 0;
    std::string offered;
    for (const char* word : words) {
        if (parameter.kind == Parameter::Kind::Word && MatchHeader(word, parameter.text)) {
            return index;
        }
        // The list for the error text grows with each word that did not match, so it is complete
        // just when the loop ends without a match.
        offered += (index == 0 ? "" : ", ") + std::string(word);
        ++index;
    }
    r.Fail(ScpiCode::IllegalParameterValue, "\"" + parameter.text + "\" is none of " + offered);
    return std::nullopt;
}

std::optional<bool> Boolean(Request& r, size_t i) {
    const Parameter& parameter = r.command.parameters[i];
    if (parameter.kind == Parameter::Kind::Word) {
        // A number other than 0 and 1, such as 2, falls through to WordChoice and is refused there
        // as neither OFF nor ON.
        if (const std::optional<int64_t> number = IntegerOf(parameter);
            number && (*number == 0 || *number == 1)) {
            return *number == 1;
        }
    }
    // OFF stands first so that index 1 means true.
    const std::optional<size_t> word = WordChoice(r, i, {"OFF", "ON"});
    if (!word) {
        return std::nullopt;
    }
    return *word == 1;
}

std::optional<std::string> QuotedTextOf(Request& r, size_t i, size_t longest) {
    const Parameter& parameter = r.command.parameters[i];
    if (parameter.kind != Parameter::Kind::Text) {
        r.Fail(ScpiCode::DataTypeError, parameter.text + " needs to be in quotes");
        return std::nullopt;
    }
    if (parameter.text.size() > longest) {
        r.Fail(ScpiCode::DataOutOfRange,
               "a text of at most " + std::to_string(longest) + " characters");
        return std::nullopt;
    }
    return parameter.text;
}

std::optional<int> TraceAxis(Request& r, size_t i) {
    const std::optional<size_t> choice = WordChoice(r, i, {"LEFT", "RIGHT"});
    if (!choice) {
        return std::nullopt;
    }
    // Index 0 (LEFT) becomes axis 1 and index 1 (RIGHT) axis 2; the x axis, 3, cannot be named
    // here.
    const int axis = static_cast<int>(*choice) + 1;
    if (AxisChannel(r.p.scan, axis) == kChannelNull) {
        r.Fail(ScpiCode::SettingsConflict,
               std::string(axis == 1 ? "the left" : "the right") + " axis shows no channel");
        return std::nullopt;
    }
    return axis;
}

std::optional<PointRange> Region(Request& r, size_t i) {
    const int complete = CompletePoints(r.p.scan);
    const auto first = WholeNumber(r, i, 1, complete);
    const auto last = first ? WholeNumber(r, i + 1, 1, complete) : std::nullopt;
    if (!last) {
        return std::nullopt;
    }
    // Equal points are refused too, so a region spans at least two points: with 40 complete, 1 and
    // 40 pass, 5 and 5 do not.
    if (*first >= *last) {
        r.Fail(ScpiCode::DataOutOfRange, "the first point must come before the last");
        return std::nullopt;
    }
    return PointRange{static_cast<int>(*first), static_cast<int>(*last)};
}
