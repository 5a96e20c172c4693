#include "sim/settings_store.h"

#include "sim/setting_table.h"

SettingsStore::SettingsStore() {
    for (const SettingSpec& spec : AllSettings()) {
        values_.emplace(spec.mnemonic, spec.initial);
    }
}

bool SettingsStore::Set(std::string_view mnemonic, double value) {
    const SettingSpec* spec = FindSetting(mnemonic);
    if (spec == nullptr) {
        return false;
    }
    values_.find(mnemonic)->second = ConstrainSetting(*spec, value);
    return true;
}

double SettingsStore::Value(std::string_view mnemonic) const {
    auto found = values_.find(mnemonic);
    return found == values_.end() ? 0.0 : found->second;
}
