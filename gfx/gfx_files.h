#pragma once
// The directory listing of the graphics layer: the files that match a pattern, as DOS
// find-file records of 44 bytes.

#include <array>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "base/dos_names.h"

constexpr size_t kFindRecordSize = 44;
constexpr size_t kFindAttributeOffset = 21;  // byte
constexpr size_t kFindTimeOffset = 22;       // DOS time word
constexpr size_t kFindDateOffset = 24;       // DOS date word
constexpr size_t kFindSizeOffset = 26;       // 32-bit size in bytes
constexpr size_t kFindNameOffset = 30;       // zero-terminated, at most 13 bytes
constexpr size_t kFindNameSize = 13;
constexpr size_t kShownNameLength = kFindNameSize - 1;
constexpr uint8_t kAttributeArchive = 0x20;

// One file found: its find-file record, whose name is the name as the list shows it, and the
// name it has on the disk, which opens it.
struct FoundFile {
    std::array<uint8_t, kFindRecordSize> record{};
    std::string diskName;
};

// The regular files of the pattern's directory whose names match it (DriveMap rules: drive
// letters, backslashes, case), sorted by name without regard to case, at most entries.size()
// of them; names beginning with "." are hidden, as they are on this system. Returns the count
// filled in. A directory that cannot be read lists nothing.
int GfxListFiles(const DriveMap& drives, const char* pattern, std::span<FoundFile> entries);

// What the list shows of a name: a name of at most 12 characters as it is, a longer one cut
// to 12 with "~" before its extension, so that the list's columns stay aligned; characters
// the screen cannot show as typed (outside printable ASCII) become "?".
std::string ShownName(std::string_view diskName);

// The DOS date word ((year - 1980) << 9 | month << 5 | day, years 1980 to 2107) and time word
// (hours << 11 | minutes << 5 | seconds / 2) of a local time.
uint16_t DosDateWord(const std::tm& local);
uint16_t DosTimeWord(const std::tm& local);

// The fields of a find-file record that the list uses.
uint16_t FoundDate(const FoundFile& file);
std::string FoundShownName(const FoundFile& file);
