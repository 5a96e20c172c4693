/*
 * Turns a typed or listed name into a full file name by trimming it, cutting the extension off its
 * last part, adding the pattern's and putting the data path in front where it applies. A name that
 * fails the checks is still returned, with fits false.
 */
#include "files/file_names.h"

namespace {

constexpr std::string_view kPartSeparators = ":\\/";
// A DOS name holds no wildcard: with one it would stand for every file it matches.
constexpr std::string_view kWildcards = "*?";

std::string_view ExtensionOf(std::string_view pattern) {
    const size_t dot = pattern.find('.');
    return dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
}

}  // namespace

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

ComposedName ComposeFileName(std::string_view name, std::string_view pattern,
                             std::string_view dataPath, NameSource source) {
    name = Trimmed(name);
    const size_t partStart = name.find_last_of(kPartSeparators) + 1;  // 0 when there is none
    // Searching from partStart keeps a dot in a directory name from counting; once the last part
    // has one, the name's last dot must lie in it.
    const size_t dot = name.find('.', partStart) == std::string_view::npos ? std::string_view::npos
                                                                           : name.rfind('.');
    const std::string_view stem = name.substr(0, dot);
    const std::string withExtension = std::string(stem) + "." + std::string(ExtensionOf(pattern));

    const bool ownPath = source == NameSource::Typed &&
                         name.find_first_of(kPartSeparators) != std::string_view::npos;
    ComposedName composed;
    composed.full = ownPath ? withExtension : std::string(Trimmed(dataPath)) + withExtension;
    // The stem must reach beyond partStart: ".530" and "c:\data\" (8 characters, partStart 8) are
    // refused. A typed 26-character stem with ".530" makes exactly 30 and passes.
    composed.fits = stem.size() > partStart && composed.full.size() <= kFullNameLength &&
                    (source == NameSource::Listed || withExtension.size() <= kTypedNameLength) &&
                    composed.full.find_first_of(kWildcards) == std::string::npos;
    return composed;
}

std::string DirectoryPattern(std::string_view dataPath, std::string_view pattern) {
    return std::string(Trimmed(dataPath)) + std::string(pattern);
}
