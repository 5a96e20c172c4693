#pragma once
// SETT:<mnemonic> <value>, SETT:<mnemonic>? and SETT:ALL?: the counter's settings by the
// mnemonics of its command tables, sent and read back as the setup screens do.

#include <string>
#include <utility>
#include <vector>

#include "remote/commands/request.h"

// Every setting as (mnemonic, value as SETT:<mnemonic>? answers it), integer settings first.
std::vector<std::pair<std::string, std::string>> SettingValues(Program& p);

Handled SetSetting(Request& r);
Handled Setting(Request& r);
Handled AllSettings(Request& r);
