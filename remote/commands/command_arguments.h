#pragma once
// Reading the parameters of a remote command: their number, the axis and the point numbers of
// a region, whole numbers within bounds and texts.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "remote/commands/request.h"

// Whether the command has from `least` to `most` parameters; fails it (-109, -108) otherwise.
bool ParameterCount(Request& r, size_t least, size_t most);

// Parameter `i` as a whole number from `lo` to `hi`, also given as MINimum (lo), MAXimum (hi)
// or, where the command has a default, DEFault; fails the command (-104 for no number, -222
// outside the bounds) otherwise.
std::optional<int64_t> WholeNumber(Request& r, size_t i, int64_t lo, int64_t hi,
                                   std::optional<int64_t> byDefault = std::nullopt);

// Parameter `i` as a boolean: 1 or ON, 0 or OFF; fails the command (-224) otherwise.
std::optional<bool> Boolean(Request& r, size_t i);

// Parameter `i` as a finite real; fails the command (-104 for no number, -222 for an infinity
// or a NaN) otherwise.
std::optional<float> RealNumber(Request& r, size_t i);

// Parameter `i` as one of `words` (short or long forms, e.g. "LEFT", "GAUSsian"): its index.
// Fails the command (-224) otherwise.
std::optional<size_t> WordChoice(Request& r, size_t i, std::initializer_list<const char*> words);
std::optional<size_t> WordChoice(Request& r, size_t i, std::span<const char* const> words);

// Parameter `i` as a quoted text of at most `longest` characters.
std::optional<std::string> QuotedTextOf(Request& r, size_t i, size_t longest);

// LEFT or RIGHT as axis 1 or 2, refused (-221) when the axis shows no channel.
std::optional<int> TraceAxis(Request& r, size_t i);

// Points `first` .. `last` of parameters i and i + 1: 1 <= first < last <= completed points.
struct PointRange {
    int first;
    int last;
};
std::optional<PointRange> Region(Request& r, size_t i);
