#pragma once
// The settings file: a counter set-up with the recorded key macros, exactly 4200 bytes. The
// comment (60 characters, blank-padded), InstrumentSettings (130 bytes, with the counter B and T
// inputs as list indexes), then MacroStore (4010 bytes: the 1000 key words, the 1000 time stamps
// and the five lengths, slot 1 first); integers and reals little-endian, nothing between the
// fields. The layout is the one files written under DOS have, so files go both ways unchanged.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/records/data_file.h"
#include "frame/state/macro_store.h"
#include "settings/records/instrument_settings.h"

constexpr size_t kSettingsFileSize = kCommentLength + kInstrumentSettingsSize + kMacroStoreSize;
static_assert(kSettingsFileSize == 4200);

struct SettingsFileContents {
    Comment comment{};
    InstrumentSettings settings;
    MacroStore macros;
};

// Every key word, stamp and length as it stands, also beyond a slot's length.
std::array<uint8_t, kMacroStoreSize> EncodeMacroStore(const MacroStore& macros);
MacroStore DecodeMacroStore(std::span<const uint8_t, kMacroStoreSize> bytes);

// The file's 4200 bytes.
std::string EncodeSettingsFile(const SettingsFileContents& contents);
// What the first 4200 bytes hold; nothing for a shorter file. Bytes after them are ignored.
std::optional<SettingsFileContents> DecodeSettingsFile(std::string_view bytes);
