#pragma once
// Full file names from typed names, as the file name entry and the directory list compose them.
//
// A name (typed, or a file picked from the list) and the data path, each without the blanks
// around it, give the full file name:
// - the extension is that of the pattern ("*.530" gives ".530"): it replaces everything from
//   the last "." of the name's last part (after its last ":", "\" or "/"), or is added when that
//   part has none; so run1 and run1.xyz become run1.530, c:\data.v2\run becomes
//   c:\data.v2\run.530 and run.530x becomes run.530;
// - a name with ":", "\" or "/" in it is the full name by itself; any other is put after the data
//   path, which is a plain prefix ("c:", "c:\data\", or nothing for the current directory).
// A typed name must leave room for its extension in the 30 characters of the field, and every
// full name must fit in 60 characters, the most the file error message shows on the prompt
// line; a name without a part before its extension names no file, and a full name with "*" or
// "?" in it stands for every file it matches. Such names are refused.

#include <string>
#include <string_view>

constexpr size_t kTypedNameLength = 30;
constexpr size_t kDataPathLength = 30;
constexpr size_t kFullNameLength = 60;

constexpr char kDataPattern[] = "*.530";
constexpr char kSettingsPattern[] = "*.785";

enum class NameSource { Typed, Listed };

struct ComposedName {
    std::string full;  // the full name, also when it is refused (for the file error message)
    bool fits = false;
};

ComposedName ComposeFileName(std::string_view name, std::string_view pattern,
                             std::string_view dataPath, NameSource source);

// The data path with the pattern after it, for the directory list. A data path always leaves
// room for it in 60 characters.
std::string DirectoryPattern(std::string_view dataPath, std::string_view pattern);

// A text without the blanks before and after it.
std::string_view Trimmed(std::string_view text);
