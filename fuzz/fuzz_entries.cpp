/*
 * Ties each target name to its function in one constant table, searched linearly by name.
 */
#include "fuzz/fuzz_entries.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array kEntries{
    FuzzEntry{"config_file", FuzzConfigFile},   FuzzEntry{"key_script", FuzzKeyScript},
    FuzzEntry{"reply_fields", FuzzReplyFields}, FuzzEntry{"number_fields", FuzzNumberFields},
    FuzzEntry{"data_file", FuzzDataFile},       FuzzEntry{"settings_file", FuzzSettingsFile},
    FuzzEntry{"sim_commands", FuzzSimCommands}, FuzzEntry{"remote_commands", FuzzRemoteCommands},
};

}  // namespace

std::span<const FuzzEntry> FuzzEntries() {
    return kEntries;
}

const FuzzEntry* FindFuzzEntry(std::string_view name) {
    const auto it = std::find_if(kEntries.begin(), kEntries.end(),
                                 [&](const FuzzEntry& e) { return e.name == name; });
    // Points into the static table, so it stays valid for the whole run.
    return it == kEntries.end() ? nullptr : &*it;
}

std::string_view FuzzText(FuzzInput input) {
    // Borrows the input's bytes without copying, so the view must not outlive them; zero bytes are
    // kept.
    return {reinterpret_cast<const char*>(input.data()), input.size()};
}
