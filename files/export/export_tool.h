#pragma once
// The ql530-export command: data files written by QL785 (or under DOS) as CSV or JSON.

#include <ostream>
#include <string>
#include <vector>

// Exit statuses.
constexpr int kExportDone = 0;
constexpr int kExportSomeFailed = 1;  // each failure is named on the error stream
constexpr int kExportUsage = 64;

// Runs the command on its arguments (without the program name). Each FILE.530 becomes FILE.csv
// (FILE.json with --json) beside it, written through a temporary file; an existing output is
// kept unless --replace is given. With --stdout the texts go to `out` instead, one after the
// other.
int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string ExportUsage();
