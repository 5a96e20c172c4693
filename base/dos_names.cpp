/*
 * Turns DOS-style names into paths of this system and compares names without regard to case. A
 * name first has its drive letter replaced by the directory held in the caller's DriveMap, which
 * must therefore be filled beforehand, and its backslashes turned into slashes. The resulting path
 * is then walked from its first part, and the disk is searched only where a part is missing as
 * written. Case folding covers A to Z only, so other bytes must match exactly.
 */
#include "base/dos_names.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Needs a letter, which callers here check with IsLetter first: 'C' and 'c' both give 2, while
// another character would fall outside the 26 entries.
size_t LetterIndex(char letter) {
    return static_cast<size_t>(Lower(letter) - 'a');
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool HasDrive(std::string_view name) {
    return name.size() >= 2 && IsLetter(name[0]) && name[1] == ':';
}

std::string WithSlashes(std::string_view name) {
    std::string native(name);
    for (char& c : native) {
        if (c == '\\') {
            c = '/';
        }
    }
    return native;
}

// The one entry of `directory` named `part` without regard to case, if there is exactly one.
std::optional<std::string> OnlyCaseTwin(const fs::path& directory, const std::string& part) {
    std::error_code ec;
    fs::directory_iterator it(directory.empty() ? fs::path(".") : directory, ec);
    std::optional<std::string> found;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (EqualIgnoringCase(name, part)) {
            // A second match makes the choice ambiguous, so neither is taken.
            if (found) {
                return std::nullopt;
            }
            found = name;
        }
    }
    return found;
}

// symlink_status does not follow a link, so a link whose target is gone still counts as existing;
// errors go to ec instead of throwing and give false.
bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

void DriveMap::Map(char letter, std::string directory) {
    directories_[LetterIndex(letter)] = std::move(directory);
}

const std::string& DriveMap::DirectoryOf(char letter) const {
    return directories_[LetterIndex(letter)];
}

std::optional<std::string> AddDriveMapping(DriveMap& drives, std::string_view mapping) {
    // At least three characters means the directory is never empty.
    if (mapping.size() < 3 || !IsLetter(mapping[0]) || mapping[1] != '=') {
        return "a drive mapping is a letter, \"=\" and a directory, as in C=/home/lab/data, not "
               "\"" +
               std::string(mapping) + "\"";
    }
    drives.Map(mapping[0], std::string(mapping.substr(2)));
    return std::nullopt;
}

fs::path NativePathOf(const DriveMap& drives, std::string_view dosName) {
    if (!HasDrive(dosName)) {
        return fs::path(WithSlashes(dosName));
    }
    std::string_view rest = dosName.substr(2);
    // A path that starts with a slash would replace the directory in the join below instead of
    // extending it. With C mapped to /home/lab, "c:\data\run1.530" gives /home/lab/data/run1.530.
    while (!rest.empty() && IsSeparator(rest.front())) {
        rest.remove_prefix(1);
    }
    const fs::path directory(drives.DirectoryOf(dosName[0]));
    if (rest.empty()) {
        return directory.empty() ? fs::path(".") : directory;
    }
    return directory / WithSlashes(rest);
}

fs::path DriveDirectoryOf(const DriveMap& drives, std::string_view dosName) {
    const std::string& mapped = HasDrive(dosName) ? drives.DirectoryOf(dosName[0]) : "";
    return mapped.empty() ? fs::path(".") : fs::path(mapped);
}

fs::path FindIgnoringCase(const fs::path& path) {
    fs::path found;
    bool onDisk = true;  // the parts so far exist, so their entries can be searched
    for (const fs::path& part : path) {
        const fs::path asWritten = found / part;
        const std::string text = part.string();
        if (!onDisk || text == "." || text == ".." || part == path.root_path() ||
            Exists(asWritten)) {
            found = asWritten;
            continue;
        }
        if (const auto twin = OnlyCaseTwin(found, text)) {
            found /= *twin;
        } else {
            found = asWritten;
            // Nothing can be looked up below a missing part, so the remaining parts are appended
            // as written.
            onDisk = false;
        }
    }
    return found;
}

fs::path DiskPathOf(const DriveMap& drives, std::string_view dosName) {
    return FindIgnoringCase(NativePathOf(drives, dosName));
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
    // Greedy walk with one remembered star: on a mismatch the last star takes one more
    // character. Linear in practice for the program's patterns.
    size_t p = 0, n = 0;
    std::optional<size_t> star;
    size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starName = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++p;
            ++n;
        } else if (star) {
            // For "*.530" and "a.5.530", ".5" matches at first, then '3' meets '.'; the star grows
            // until it covers "a.5" and the rest matches.
            p = *star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run; any other leftover character means the name was too
    // short.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}
