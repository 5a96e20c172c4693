#pragma once
// ql530-export --record OUT.h5 FILE.530: a record (record/hdf5_record.h) of a data file, so that
// acquisitions kept before records were made join the ones recorded since. A data file holds
// the totals alone: they become the record's one pass, and an attribute of the entry says how
// many passes they are the sum of, which are not known one by one.

#include <ostream>
#include <string>

// Writes the record; OUT must not exist. The exit status of ql530-export, with the reason on
// `err` when it fails.
int ExportRecord(const std::string& output, const std::string& input, std::ostream& err);
