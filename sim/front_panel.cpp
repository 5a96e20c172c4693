/*
 * Draws one of four settings and a whole number within its table limits, then joins them into a
 * command such as "SD1"; the caller's generator determines the sequence.
 */
#include "sim/front_panel.h"

#include <array>
#include <string_view>

#include "sim/setting_table.h"

namespace {

constexpr std::array<std::string_view, 4> kHarmlessSettings = {"SD", "AS", "AM", "TS"};

}  // namespace

std::string RandomFrontPanelCommand(std::mt19937_64& random) {
    std::uniform_int_distribution<size_t> pick(0, kHarmlessSettings.size() - 1);
    // The lookup is dereferenced without a null test, so every listed mnemonic must stay in the
    // setting table.
    const SettingEntry& entry = *FindSetting(kHarmlessSettings[pick(random)]);
    std::uniform_int_distribution<int> value(static_cast<int>(entry.minimum),
                                             static_cast<int>(entry.maximum));
    return std::string(entry.mnemonic) + std::to_string(value(random));
}
