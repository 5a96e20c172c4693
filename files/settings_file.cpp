/*
 * Packs a counter set-up and its key macros into one fixed-size string and unpacks them again. The
 * macro store is converted separately, with offsets counted from its own start, and then placed
 * after the comment and settings. EncodeMacroStore and DecodeMacroStore differ only in the visitor
 * they hand to VisitWords, so a change to the store's layout belongs there or in the offsets.
 */
#include "files/settings_file.h"

#include <algorithm>

#include "base/byte_codec.h"

namespace {

constexpr size_t kSettingsOffset = kCommentLength;
constexpr size_t kMacrosOffset = kSettingsOffset + kInstrumentSettingsSize;
constexpr size_t kMacroWords = kMacroSlots * kMacroKeys;
// Counted from the start of the store, not of the file: with 1000 words the stamps begin at byte
// 2000 and the lengths at 4000, so stamp 3 lies at 2006.
constexpr size_t kStampsOffset = 2 * kMacroWords;
constexpr size_t kLengthsOffset = 4 * kMacroWords;

// Every word of the store with its byte offset. One walk serves encoding and decoding, so the
// two directions cannot disagree about the layout; key words and stamps are unsigned words,
// stored as the same 16 bits.
template <typename Macros, typename Visitor>
void VisitWords(Macros& m, Visitor&& word) {
    for (size_t i = 0; i < kMacroWords; ++i) {
        word(2 * i, m.keyWords[i]);
        word(kStampsOffset + 2 * i, m.stamps[i]);
    }
    for (size_t slot = 0; slot < kMacroSlots; ++slot) {
        word(kLengthsOffset + 2 * slot, m.lengths[slot]);
    }
}

}  // namespace

std::array<uint8_t, kMacroStoreSize> EncodeMacroStore(const MacroStore& macros) {
    std::array<uint8_t, kMacroStoreSize> bytes{};
    VisitWords(macros, [&](size_t offset, auto value) {
        PutInt16(bytes, offset, static_cast<int16_t>(value));
    });
    return bytes;
}

MacroStore DecodeMacroStore(std::span<const uint8_t, kMacroStoreSize> bytes) {
    MacroStore macros;
    // The reference lets the visitor write into macros. GetInt16 yields a signed number, so the
    // cast turns -1 back into 65535 for an unsigned 16-bit word.
    VisitWords(macros, [&](size_t offset, auto& value) {
        value = static_cast<std::remove_reference_t<decltype(value)>>(GetInt16(bytes, offset));
    });
    return macros;
}

std::string EncodeSettingsFile(const SettingsFileContents& contents) {
    std::string file(kSettingsFileSize, '\0');
    std::copy(contents.comment.begin(), contents.comment.end(), file.begin());
    const auto settings = EncodeInstrumentSettings(contents.settings);
    std::copy(settings.begin(), settings.end(), file.begin() + kSettingsOffset);
    const auto macros = EncodeMacroStore(contents.macros);
    std::copy(macros.begin(), macros.end(), file.begin() + kMacrosOffset);
    return file;
}

std::optional<SettingsFileContents> DecodeSettingsFile(std::string_view bytes) {
    // This check has to come first, as the span below claims kSettingsFileSize bytes whatever the
    // string's length.
    if (bytes.size() < kSettingsFileSize) {
        return std::nullopt;
    }
    const std::span<const uint8_t> in(reinterpret_cast<const uint8_t*>(bytes.data()),
                                      kSettingsFileSize);
    SettingsFileContents c;
    std::copy_n(bytes.begin(), kCommentLength, c.comment.begin());
    c.settings =
        DecodeInstrumentSettings(in.subspan(kSettingsOffset).first<kInstrumentSettingsSize>());
    c.macros = DecodeMacroStore(in.subspan(kMacrosOffset).first<kMacroStoreSize>());
    return c;
}
