/*
 * Checks a client's file name in two stages and returns the text of the first failure, or nothing.
 * TextError judges the spelling alone, so a bad name is refused before the disk is asked.
 * RemoteNameError then resolves the drive's directory, the name's parent and the name itself, and
 * compares them part by part in Beneath. A root or parent that cannot be resolved comes back empty
 * and counts as outside.
 */
#include "remote/commands/remote_names.h"

#include <filesystem>
#include <system_error>

#include "base/dos_names.h"
#include "files/disk_files.h"
#include "remote/scpi_values.h"

namespace fs = std::filesystem;

namespace {

bool IsPartEnd(char c) {
    return c == '/' || c == '\\' || c == ':';
}

std::optional<std::string> TextError(std::string_view name) {
    if (name.starts_with('/') || name.starts_with('\\')) {
        return QuotedString(name) + ": no path from the root";
    }
    size_t start = 0;
    // The index runs to size() inclusive, so that the last part, which no separator ends, is
    // compared too: in "a/.." the ".." is cut out at i = 4.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || IsPartEnd(name[i])) {
            if (name.substr(start, i - start) == "..") {
                return QuotedString(name) + ": no \"..\" in a name";
            }
            start = i + 1;
        }
    }
    return std::nullopt;
}

// Both paths canonical: `path` is `root` or lies beneath it.
bool Beneath(const fs::path& root, const fs::path& path) {
    // Whole parts are compared, not characters, so "/data" does not take in "/database/x".
    auto part = path.begin();
    for (const fs::path& rootPart : root) {
        if (part == path.end() || *part != rootPart) {
            return false;
        }
        ++part;
    }
    return true;
}

// The path with every symbolic link of its existing parts followed; empty when it cannot be
// resolved.
fs::path Resolved(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    fs::path resolved = ec ? fs::path() : fs::weakly_canonical(absolute, ec);
    return ec ? fs::path() : resolved;
}

}  // namespace

std::optional<std::string> RemoteNameError(const Program& p, std::string_view fullName,
                                           RemoteUse use) {
    if (auto wrong = TextError(fullName)) {
        return wrong;
    }
    const fs::path root = Resolved(DriveDirectoryOf(p.frame.drives, fullName));
    // A data path is a prefix: the names after it lie where one of them would.
    const fs::path onDisk =
        DiskPath(p, use == RemoteUse::DataPath ? std::string(fullName) + "x" : fullName);
    const fs::path directory = Resolved(onDisk.has_parent_path() ? onDisk.parent_path() : ".");
    const fs::path file = Resolved(onDisk);
    const bool inside = !root.empty() && !directory.empty() && Beneath(root, directory) &&
                        (use == RemoteUse::DataPath || (!file.empty() && Beneath(root, file)));
    if (!inside) {
        return QuotedString(fullName) + ": outside the drive's directory";
    }
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    // A name that does not exist yet passes, as a file to be written may be new.
    if (use != RemoteUse::DataPath && fs::exists(status) && !fs::is_regular_file(status)) {
        return QuotedString(fullName) + ": not a regular file";
    }
    return std::nullopt;
}
