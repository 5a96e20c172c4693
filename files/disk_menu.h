#pragma once
// The Disk menu: storing the acquisition (F1 Save), loading one by name (F2 Get) or from the
// directory list (F3 Dir), and the data path (F4 Set Defaults).

#include "frame/state/program.h"

void DiskMenu(Program& p);

// " Enter Drive:Path " with the current path shown; Enter makes the typed text the data path
// (an empty one the current directory), Esc keeps it.
void SetDefaults(Program& p);
