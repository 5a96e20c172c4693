#pragma once
// The record of every pass (files/record_keeping.h) remotely: whether acquisitions are recorded
// (MMEM:REC ON|OFF, MMEM:REC? answering ON or OFF and the current record's name), the passes
// left out of the totals (SCAN:PASS:EXCL <k>, SCAN:PASS:INCL <k>, SCAN:PASS:EXCL? listing
// them, SCAN:PASS:COUN? the completed passes) and one pass's counts (TRAC:DATA? A,<k>).

#include "remote/commands/remote_commands.h"

Handled SetRecordSwitch(Request& r);
Handled RecordSwitchState(Request& r);
Handled ExcludePass(Request& r);
Handled IncludePass(Request& r);
Handled ExcludedPasses(Request& r);
Handled PassCount(Request& r);
// TRAC:DATA? A,<k> and B,<k>: counter `counter` (0 A, 1 B) of pass k, parameter 1.
Handled PassData(Request& r, size_t counter);
