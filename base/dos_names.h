#pragma once
// DOS file names on the disk of this machine.
//
// The program composes names as it did on DOS ("c:RUN1.530", "c:\data\run1.530") and finds
// them here by these rules:
// - A drive letter and a colon at the start ("c:" or "c:\") stand for a directory: the one the
//   letter is mapped to (--drive C=/home/lab/data), or the current directory when the letter is
//   not mapped. Letters are taken without regard to case.
// - Backslashes are path separators (a leading one, without a drive letter, is the root of this
//   system, as "/" is); a name may also be a native path with "/".
// - A name that is not on the disk as written is found when exactly one entry of its directory
//   has the name without regard to case (RUN1.530 for run1.530); this goes for every directory
//   on the way too. With none, or more than one, the name is taken as written.
// - Patterns ("*.530") match names without regard to case; "*" stands for any run of
//   characters, "?" for one.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The directory of each drive letter A to Z; an empty one is the current directory.
class DriveMap {
  public:
    void Map(char letter, std::string directory);
    const std::string& DirectoryOf(char letter) const;

  private:
    std::array<std::string, 26> directories_;
};

// Reads "C=/home/lab/data" into the map; the message says what is wrong with it otherwise.
std::optional<std::string> AddDriveMapping(DriveMap& drives, std::string_view mapping);

// Where a DOS name lies by the drive and separator rules, as written (no disk access).
std::filesystem::path NativePathOf(const DriveMap& drives, std::string_view dosName);

// The path as it is on the disk: each part that does not exist as written replaced by the one
// entry of its directory whose name differs only in case, where there is exactly one.
std::filesystem::path FindIgnoringCase(const std::filesystem::path& path);

// The directory the drive of a DOS name stands for: the one its letter is mapped to, or the
// current directory for a name without a drive letter or with one that is not mapped.
std::filesystem::path DriveDirectoryOf(const DriveMap& drives, std::string_view dosName);

// NativePathOf, then FindIgnoringCase.
std::filesystem::path DiskPathOf(const DriveMap& drives, std::string_view dosName);

bool EqualIgnoringCase(std::string_view a, std::string_view b);
bool MatchesPattern(std::string_view pattern, std::string_view name);
