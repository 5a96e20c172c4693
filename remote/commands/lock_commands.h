#pragma once
// SYST:LOCK ON|OFF and SYST:LOCK?: one connection's exclusive control of the program's changes.

#include "remote/commands/request.h"

Handled SetLock(Request& r);
Handled LockState(Request& r);
