#pragma once
// A directory of its own for a run of the program: made new and empty under the system's
// temporary directory, removed with everything in it when the object goes. Its name starts with
// "ql785-" and the label; a unique ending keeps runs that go on at the same time apart.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_file.h"

class ScratchDir {
  public:
    explicit ScratchDir(std::string_view label);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of `file` in the directory.
    std::string PathOf(const std::string& file) const { return (path_ / file).string(); }
    // The bytes of `file`; empty when there is no such file.
    std::string Read(const std::string& file) const;
    // The names in the directory, sorted: a temporary file left behind shows here.
    std::vector<std::string> Entries() const;
    // A configuration file for `linkKind`, the data on drive C and the card at its usual place.
    void WriteConfig(int linkKind, ColourScheme scheme = ColourScheme::Colour) const;
    // A GPIB configuration: the counter at `counterAddress`, the computer at 0.
    void WriteGpibConfig(int linkKind, int counterAddress) const;
    // Writes `text` to `file` in the directory; throws std::runtime_error when it cannot.
    void Write(const std::string& file, const std::string& text) const;

  private:
    std::filesystem::path path_;
};
