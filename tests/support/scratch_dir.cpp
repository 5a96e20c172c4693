/*
 * Ties a uniquely named directory to the life of an object: the constructor makes it, the
 * destructor removes it, and the other methods work on paths below it. Both configuration writers
 * start from BaseLink, turn the settings into text with ConfigurationText and store it through
 * Write, so a failed write throws there too.
 */
#include "tests/support/scratch_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace {

// The label with every character that does not belong in a file name replaced by '_'.
std::string FileNamePart(std::string_view label) {
    // Works byte by byte, so a character of several bytes becomes several underscores. A label
    // "Menu/F1" gives "Menu_F1".
    std::string part(label);
    for (char& c : part) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) {
            c = '_';
        }
    }
    return part;
}

// The settings common to both kinds of configuration; WriteGpibConfig adds the counter's
// addresses.
LinkConfig BaseLink(int linkKind) {
    LinkConfig link;
    link.linkKind = static_cast<int16_t>(linkKind);
    link.dataDrive = 'C';
    link.cardSegment = 49152;
    link.cardReserved = 696;
    return link;
}

}  // namespace

ScratchDir::ScratchDir(std::string_view label) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("ql785-" + FileNamePart(label) + "-XXXXXX"))
            .string();
    // mkdtemp replaces the six X characters in place, so the pattern holds the real name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch directory " + pattern + ": " +
                                 std::strerror(errno));
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // With an error code remove_all reports failure without throwing a filesystem error out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::WriteConfig(int linkKind, ColourScheme scheme) const {
    Write(std::string(kConfigFileName),
          ConfigurationText(BaseLink(linkKind), DefaultColours(scheme)));
}

void ScratchDir::WriteGpibConfig(int linkKind, int counterAddress) const {
    LinkConfig link = BaseLink(linkKind);
    // GPIB talk addresses start at 64 and listen addresses at 32, so counter address 5 gives 69
    // and 37.
    link.counterTalkAddress = static_cast<int16_t>(counterAddress + 64);
    link.counterListenAddress = static_cast<int16_t>(counterAddress + 32);
    Write(std::string(kConfigFileName),
          ConfigurationText(link, DefaultColours(ColourScheme::Colour)));
}

void ScratchDir::Write(const std::string& file, const std::string& text) const {
    std::ofstream out(path_ / file, std::ios::binary);
    out << text;
    // Closing flushes the buffer, so an error that appears only then is caught by the check below.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + (path_ / file).string());
    }
}

std::string ScratchDir::Read(const std::string& file) const {
    std::ifstream in(path_ / file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> ScratchDir::Entries() const {
    std::vector<std::string> names;
    // Lists only the top level: a subdirectory appears by name, its contents do not.
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
