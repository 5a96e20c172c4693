#pragma once
// Command headers as SCPI writes them: nodes separated by ':', each given in its short form
// (the capital letters of the pattern) or its long form (all of it), in any case; nodes in
// brackets may be left out; a query ends with '?'. A node "<>" in a pattern stands for any one
// node of the header, which is handed back (the mnemonic of SETT:<mnemonic>). A node ending in
// '#' takes a numeric suffix ("AXIS#" matches AXIS, AXIS2, axis3), whose digits are handed back
// (none when the suffix was left out).

#include <optional>
#include <string>
#include <string_view>

// Whether `header` is one of the forms of `pattern` (such as "SYSTem:ERRor[:NEXT]?"); the text
// of the header's node where the pattern has "<>", or the suffix where it has '#', empty when it
// has neither. Nothing when it
// does not match.
std::optional<std::string> MatchHeader(std::string_view pattern, std::string_view header);
