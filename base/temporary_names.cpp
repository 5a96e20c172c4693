#include "base/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <set>

namespace {

constexpr std::string_view kMark = ".tmp-";

// A number as the names write it: decimal digits, no sign, no leading zero.
std::optional<long long> CanonicalNumber(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// Whether the process is gone: a process of another user's still exists (EPERM).
bool ProcessGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string TemporaryNameOf(std::string_view fileName, pid_t pid, unsigned number) {
    return "." + std::string(fileName) + std::string(kMark) + std::to_string(pid) + "-" +
           std::to_string(number);
}

std::optional<pid_t> TemporaryNameOwner(std::string_view name) {
    const size_t mark = name.rfind(kMark);
    // A dot, a file name of at least one character, the mark.
    if (name.empty() || name[0] != '.' || mark == std::string_view::npos || mark < 2) {
        return std::nullopt;
    }
    const std::string_view numbers = name.substr(mark + kMark.size());
    const size_t dash = numbers.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    const auto pid = CanonicalNumber(numbers.substr(0, dash));
    const auto number = CanonicalNumber(numbers.substr(dash + 1));
    // Process 0 is no process: kill would reach the whole process group.
    if (!pid || !number || *pid < 1 || *pid > std::numeric_limits<pid_t>::max()) {
        return std::nullopt;
    }
    return static_cast<pid_t>(*pid);
}

void RemoveStaleTemporaries(const std::filesystem::path& directory) {
    const std::string path = directory.empty() ? "." : directory.string();
    DIR* listing = ::opendir(path.c_str());
    if (listing == nullptr) {
        return;
    }
    const int dir = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const std::optional<pid_t> owner = TemporaryNameOwner(entry->d_name);
        if (!owner || !ProcessGone(*owner)) {
            continue;
        }
        struct stat st {};
        if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
            ::unlinkat(dir, entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

void RemoveStaleTemporariesOnce(const std::filesystem::path& directory) {
    // Which directories this process has swept: a record of the process, as the numbers of its
    // temporary names are.
    static std::mutex guard;
    static std::set<std::string> swept;
    const std::string path = directory.empty() ? "." : directory.string();
    char* resolved = ::realpath(path.c_str(), nullptr);
    const std::string key = resolved != nullptr ? resolved : path;
    std::free(resolved);
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (!swept.insert(key).second) {
            return;
        }
    }
    RemoveStaleTemporaries(directory);
}
