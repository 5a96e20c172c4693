// The directory listing: files matching a pattern, as DOS find-file records.

#include "gfx/gfx_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/byte_codec.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFirstDosYear = 1980;
// The year has seven bits in the date word: 1980 + 127 = 2107.
constexpr int kLastDosYear = 2107;
constexpr char kCutMark = '~';

struct Candidate {
    std::string name;
    struct stat status;
};

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// By name without regard to case; names that differ only in case in byte order, so the order
// is the same on every run.
bool ByName(const Candidate& a, const Candidate& b) {
    const bool less =
        std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                     [](char x, char y) { return Lower(x) < Lower(y); });
    // A false result means either that b comes first or that the names match apart from case; only
    // the second goes on to the byte comparison, which puts "README" before "readme".
    if (less || !EqualIgnoringCase(a.name, b.name)) {
        return less;
    }
    return a.name < b.name;
}

std::vector<Candidate> MatchingFiles(const fs::path& directory, const std::string& pattern) {
    std::vector<Candidate> found;
    std::error_code ec;
    // The error_code forms report failure without throwing. A directory that cannot be opened
    // skips the loop, and an error midway ends it with the files found so far.
    fs::directory_iterator it(directory, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        Candidate c{it->path().filename().string(), {}};
        if (c.name.empty() || c.name.front() == '.' || !MatchesPattern(pattern, c.name)) {
            continue;
        }
        // stat follows symbolic links, so a link to a regular file is listed, while one whose
        // target is gone fails here and is left out.
        if (::stat(it->path().c_str(), &c.status) == 0 && S_ISREG(c.status.st_mode)) {
            found.push_back(std::move(c));
        }
    }
    return found;
}

std::array<uint8_t, kFindRecordSize> RecordOf(const Candidate& c) {
    // Starts zero-filled, which also terminates the name: ShownName returns at most 12 characters
    // for a field of 13.
    std::array<uint8_t, kFindRecordSize> record{};
    std::tm local{};
    const time_t modified = c.status.st_mtime;
    localtime_r(&modified, &local);
    record[kFindAttributeOffset] = kAttributeArchive;
    PutInt16(record, kFindTimeOffset, static_cast<int16_t>(DosTimeWord(local)));
    PutInt16(record, kFindDateOffset, static_cast<int16_t>(DosDateWord(local)));
    // Sizes beyond 32 bits are held at the largest value instead of wrapping round to a small one;
    // the casts below keep the bit pattern.
    const auto size = std::min<uint64_t>(static_cast<uint64_t>(c.status.st_size), UINT32_MAX);
    PutInt32(record, kFindSizeOffset, static_cast<int32_t>(static_cast<uint32_t>(size)));
    const std::string shown = ShownName(c.name);
    std::copy(shown.begin(), shown.end(), record.begin() + kFindNameOffset);
    return record;
}

}  // namespace

int GfxListFiles(const DriveMap& drives, const char* pattern, std::span<FoundFile> entries) {
    const fs::path native = DiskPathOf(drives, pattern);
    fs::path directory = native.parent_path();
    // A pattern without a directory part has an empty parent path, which cannot be opened as a
    // directory.
    if (directory.empty()) {
        directory = ".";
    }
    std::vector<Candidate> files = MatchingFiles(directory, native.filename().string());
    // Sorted before the count is cut, so when there are more files than entries the first by name
    // are kept, not whichever the directory gave first.
    std::sort(files.begin(), files.end(), ByName);
    const size_t count = std::min(files.size(), entries.size());
    for (size_t i = 0; i < count; ++i) {
        entries[i].record = RecordOf(files[i]);
        entries[i].diskName = files[i].name;
    }
    return static_cast<int>(count);
}

std::string ShownName(std::string_view diskName) {
    std::string shown(diskName);
    for (char& c : shown) {
        if (c < ' ' || c > '~') {
            c = '?';
        }
    }
    if (shown.size() <= kShownNameLength) {
        return shown;
    }
    const size_t dot = shown.rfind('.');
    const size_t extension = dot == std::string::npos ? 0 : shown.size() - dot;  // with the "."
    // Without an extension, or with one of more than three characters after the dot, the name is
    // simply cut to 11 characters plus the mark.
    if (dot == 0 || extension == 0 || extension > 4) {
        return shown.substr(0, kShownNameLength - 1) + kCutMark;
    }
    // "longfilename.txt" has a 4-character extension, so 12 - 1 - 4 = 7 characters stay in front:
    // "longfil~.txt".
    return shown.substr(0, kShownNameLength - 1 - extension) + kCutMark + shown.substr(dot);
}

uint16_t DosDateWord(const std::tm& local) {
    // Only the year is clamped; month and day stay as they are. tm_mon counts from 0, hence the +
    // 1 below: 15 March 2000 gives 20 << 9 | 3 << 5 | 15 = 10351.
    const int year = std::clamp(local.tm_year + 1900, kFirstDosYear, kLastDosYear);
    return static_cast<uint16_t>((year - kFirstDosYear) << 9 | (local.tm_mon + 1) << 5 |
                                 local.tm_mday);
}

uint16_t DosTimeWord(const std::tm& local) {
    // Halving the seconds fits them into five bits and drops odd ones: 13:45:31 is stored as
    // 13:45:30.
    return static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
}

uint16_t FoundDate(const FoundFile& file) {
    return static_cast<uint16_t>(GetInt16(file.record, kFindDateOffset));
}

std::string FoundShownName(const FoundFile& file) {
    const auto* name = reinterpret_cast<const char*>(file.record.data() + kFindNameOffset);
    // The length is bounded by the field, so a name that fills it without a terminator is not read
    // past its end.
    return std::string(name, strnlen(name, kFindNameSize));
}
