#pragma once
// SETT:<mnemonic> <value>, SETT:<mnemonic>? and SETT:ALL?: the counter's settings by the
// mnemonics of its command tables, sent and read back as the setup screens do.

#include "remote/commands/remote_commands.h"

Handled SetSetting(Request& r);
Handled Setting(Request& r);
Handled AllSettings(Request& r);
