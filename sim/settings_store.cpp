/*
 * Keeps one current value per setting, filled from the table's initial values and changed only
 * through ConstrainSetting.
 */
#include "sim/settings_store.h"

#include "sim/setting_table.h"

SettingsStore::SettingsStore() {
    for (const SettingEntry& entry : AllSettings()) {
        values_.emplace(entry.mnemonic, entry.initial);
    }
}

bool SettingsStore::Set(std::string_view mnemonic, double value) {
    const SettingEntry* entry = FindSetting(mnemonic);
    if (entry == nullptr) {
        return false;
    }
    // The constructor stored every entry of the table, so find succeeds for a mnemonic that
    // FindSetting knows.
    values_.find(mnemonic)->second = ConstrainSetting(*entry, value);
    return true;
}

double SettingsStore::Value(std::string_view mnemonic) const {
    auto found = values_.find(mnemonic);
    return found == values_.end() ? 0.0 : found->second;
}
