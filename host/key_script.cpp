/*
 * Parses a key script into one flat list of steps in script order. ParseKeyScript cuts the text
 * into lines, removes comments and outer blanks, and passes what remains to AppendEntry, which
 * tells texts, waits, screenshots and key names apart. Errors leave through ScriptError as an
 * exception, so a caller gets the steps of the whole script or none. Lines are handled as views
 * into the caller's text; file names and error messages are copied out of it.
 */
#include "host/key_script.h"

#include <charconv>
#include <optional>

namespace {

// How much of a bad entry an error message quotes: enough to find the line, never a whole
// runaway line.
constexpr size_t kExcerptLength = 40;

std::string Excerpt(std::string_view text) {
    if (text.size() <= kExcerptLength) {
        return std::string(text);
    }
    return std::string(text.substr(0, kExcerptLength)) + "...";
}

// Callers count on this not returning: NamedKeyStep, for one, dereferences its key right after the
// check.
[[noreturn]] void ScriptError(int line, const std::string& what) {
    throw KeyScriptError{"Key script line " + std::to_string(line) + ": " + what};
}

ScriptStep Step(StepKind kind, int line) {
    ScriptStep step;
    step.kind = kind;
    step.line = line;
    return step;
}

ScriptStep KeyStep(PcKey key, int line) {
    ScriptStep step = Step(StepKind::Key, line);
    step.key = key;
    return step;
}

// Dropping \r as well lets scripts with CRLF line ends parse like those with LF.
std::string_view Trim(std::string_view s) {
    size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// The line without its comment: everything from the first # that is not inside quotes.
std::string_view StripComment(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // Skips the escaped character, so \" does not end the quoted part: in "a\"#b" the # stays
        // in the text. AppendText checks the escapes themselves later.
        if (quoted && line[i] == '\\') {
            ++i;
        } else if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == '#' && !quoted) {
            return line.substr(0, i);
        }
    }
    return line;
}

// Splits "wait 5" into the keyword and its argument; `rest` is empty without one.
std::string_view FirstWord(std::string_view entry, std::string_view& rest) {
    size_t blank = entry.find_first_of(" \t");
    if (blank == std::string_view::npos) {
        rest = {};
        return entry;
    }
    rest = Trim(entry.substr(blank));
    return entry.substr(0, blank);
}

void AppendText(std::string_view entry, int line, std::vector<ScriptStep>& steps) {
    // Starts past the opening quote. An empty text "" adds no steps, and "1\"2" adds three: 1, the
    // quote and 2.
    size_t i = 1;
    for (; i < entry.size() && entry[i] != '"'; ++i) {
        char c = entry[i];
        if (c == '\\') {
            if (i + 1 >= entry.size() || (entry[i + 1] != '"' && entry[i + 1] != '\\')) {
                ScriptError(line, "only \\\" and \\\\ may follow a backslash in a text");
            }
            c = entry[++i];
        }
        std::optional<PcKey> key = PcKeyOfChar(c);
        if (!key) {
            ScriptError(line, "a text may hold only printable ASCII characters");
        }
        steps.push_back(KeyStep(*key, line));
    }
    // The loop ran off the end without meeting an unescaped quote.
    if (i >= entry.size()) {
        ScriptError(line, "the text has no closing quote");
    }
    if (i + 1 != entry.size()) {
        ScriptError(line, "nothing may follow the closing quote");
    }
}

ScriptStep WaitStep(std::string_view count, int line) {
    uint32_t ticks = 0;
    auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), ticks);
    // The end check refuses "5x", and the error code covers a sign, a word and numbers beyond 32
    // bits such as 4294967296. Zero is accepted.
    if (count.empty() || error != std::errc() || end != count.data() + count.size()) {
        ScriptError(line, "wait needs a number of clock ticks, e.g. wait 18");
    }
    ScriptStep step = Step(StepKind::Wait, line);
    step.ticks = ticks;
    return step;
}

ScriptStep NamedKeyStep(std::string_view name, int line) {
    std::optional<PcKey> key = PcKeyByName(name);
    if (!key) {
        ScriptError(line, "unknown key name \"" + Excerpt(name) + "\"");
    }
    return KeyStep(*key, line);
}

// The entry must not be empty, since its first character is read at once. The keywords are matched
// with their case, unlike key names: "Wait 5" ends as a "one key per line" error.
void AppendEntry(std::string_view entry, int line, std::vector<ScriptStep>& steps) {
    if (entry.front() == '"') {
        AppendText(entry, line, steps);
        return;
    }
    std::string_view rest;
    std::string_view word = FirstWord(entry, rest);
    if (word == "wait") {
        steps.push_back(WaitStep(rest, line));
    } else if (word == "screenshot") {
        if (rest.empty()) {
            ScriptError(line, "screenshot needs a file name");
        }
        steps.push_back(Step(StepKind::Screenshot, line));
        // Everything after the keyword is the name, so it may contain blanks; quotes would become
        // part of it.
        steps.back().file = rest;
    } else if (!rest.empty()) {
        ScriptError(line, "one key per line: \"" + Excerpt(entry) + "\"");
    } else {
        steps.push_back(NamedKeyStep(word, line));
    }
}

}  // namespace

std::vector<ScriptStep> ParseKeyScript(std::string_view text) {
    std::vector<ScriptStep> steps;
    int line = 0;
    while (!text.empty()) {
        ++line;
        size_t newline = text.find('\n');
        std::string_view raw = text.substr(0, newline);
        // Without a newline the rest of the text is the last line, and removing all of it ends the
        // loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        std::string_view entry = Trim(StripComment(raw));
        if (!entry.empty()) {
            AppendEntry(entry, line, steps);
        }
    }
    return steps;
}
