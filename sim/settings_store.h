#pragma once
// The values the counter holds, one per mnemonic of the setting table, always valid.

#include <map>
#include <string>
#include <string_view>

class SettingsStore {
  public:
    SettingsStore();  // the power-on values

    // Takes `value` in the counter's precision and limits; false for an unknown mnemonic.
    bool Set(std::string_view mnemonic, double value);
    double Value(std::string_view mnemonic) const;  // 0 for an unknown mnemonic
    int IntValue(std::string_view mnemonic) const { return static_cast<int>(Value(mnemonic)); }

  private:
    std::map<std::string, double, std::less<>> values_;
};
