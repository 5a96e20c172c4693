#pragma once
// What a record says of a scan that the program and ql530-export both know: the scan's start
// values and steps, the stepped quantities at a point, and times as ISO 8601 with the zone.

#include <chrono>
#include <string>
#include <vector>

#include "display/records/scan_state.h"
#include "record/acquisition_record.h"

std::vector<RecordField> ScanRecordFields(const ScanState& s);
SteppedValues SteppedAt(const ScanState& s, int point);
// Local time, as 2027-01-04T15:30:12+01:00.
std::string IsoTime(std::chrono::system_clock::time_point t);
// The local time in strftime's `format`.
std::string LocalTimeText(std::chrono::system_clock::time_point t, const char* format);
