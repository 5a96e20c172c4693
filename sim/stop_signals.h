#pragma once
// SIGINT and SIGTERM end ql530-sim's serve loop. They are blocked except while the loop waits in
// ppoll, so a signal can never slip in between the check and the wait.

#include <signal.h>

// Installs the handlers and blocks the signals; returns the mask to wait with.
sigset_t InstallStopSignals();
bool StopRequested();
