#pragma once
// The record of every pass (record/acquisition_record.h) as the acquisition keeps it: made at
// the start of each acquisition in the data path, under a name that sorts by time and is new
// ("QL785-20270104-153012.h5", then "..._02.h5" for a second one in the same second); each
// point added as it is collected; flushed at least once a second, at a pause and at every
// pass's end; completed at the acquisition's end, its reset, a data file loaded over it or the
// program's end. A record that cannot be written stops, said once on the prompt line and in the
// event log; the scan and its data file go on.
//
// The passes of the acquisition can be left out of its totals and taken in again: the counts,
// the traces and what a save writes become the sums of the included passes, the record marks
// the others. The pass is read back from the record, as the program keeps only the sums.

#include <optional>
#include <string>

#include "files/records/data_file.h"
#include "frame/state/program.h"

// At each step of the acquisition (p.calls.acquisitionStep).
void KeepRecord(Program& p, AcquisitionStep step);
// The run ends: the record is completed.
void CloseRecordAtEnd(Program& p);
// A data file replaced the acquisition: its record is completed and no longer current.
void LeaveRecord(Program& p);
// The acquisition was saved with this comment: the record takes it as its title.
void TitleRecord(Program& p, const Comment& comment);

// MMEM:REC, --no-record: whether the acquisitions that start from now on are recorded.
void SetRecording(Program& p, RecordSwitch recording);

// Passes of the acquisition that ended, and the current one while it runs.
int RecordedPasses(const Program& p);
// Leaves pass `pass` out of the totals or takes it in again; nothing, or why not.
std::optional<std::string> MarkPass(Program& p, int pass, PassMark mark);
// One pass's counts: from the record, or for the pass being collected (its points so far) from
// the record too, once flushed. Nothing, with `why` set, when there is no such pass.
std::optional<PassCounts> RecordedPass(Program& p, int pass, std::string& why);
