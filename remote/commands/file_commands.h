#pragma once
// Data and settings files by name, as the Disk menu and the Setup menu keep them (MMEM:STOR,
// MMEM:LOAD), the file list (MMEM:CAT?) and the data path (MMEM:CDIR).

#include "remote/commands/request.h"

Handled StoreData(Request& r);
Handled LoadData(Request& r);
Handled StoreSettings(Request& r);
Handled LoadSettings(Request& r);
Handled Catalog(Request& r);
Handled SetDataPath(Request& r);
Handled DataPath(Request& r);
