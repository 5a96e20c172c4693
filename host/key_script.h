#pragma once
// The key script of the headless host: what to type, when to pause and when to take a picture.
//
// One entry per line:
//   F1, Shift+F2, Ctrl+F1, Alt+S, Esc, KP5, a ...   one key (names in display/pc_keys.h)
//   "12.5"                                          each character typed in turn (\" and \\)
//   wait N                                          N clock ticks pass with no key
//   screenshot FILE.png                             the picture shown is written to FILE.png
// A # outside quotes starts a comment; blank lines are ignored.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/pc_keys.h"

// The largest key script read: far more than any scripted run types, small enough to hold.
constexpr size_t kKeyScriptMaxBytes = size_t{1} << 20;

enum class StepKind { Key, Wait, Screenshot };

struct ScriptStep {
    StepKind kind = StepKind::Key;
    PcKey key;           // Key
    uint32_t ticks = 0;  // Wait
    std::string file;    // Screenshot
    int line = 0;        // script line the step came from, from 1
    bool operator==(const ScriptStep&) const = default;
};

struct KeyScriptError {
    std::string message;  // names the line
};

// Turns the script into steps, a quoted text into one key step per character. A line that is
// not an entry is a KeyScriptError, which quotes at most the first few dozen characters of it.
std::vector<ScriptStep> ParseKeyScript(std::string_view text);
