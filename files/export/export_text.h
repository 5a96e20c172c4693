#pragma once
// A data file as text for other programs: CSV for spreadsheets and data frames, JSON with every
// stored field.

#include <string>

#include "files/records/data_file.h"

// What is written besides the stored fields: with Deviations, the standard deviation of each
// point of the left and the right trace where the trace holds counts (its channel A, B or A-B
// and its values those counts), propagated from the counts: sqrt(countsA), sqrt(countsB),
// sqrt(countsA + countsB).
enum class ExportColumns { Stored, Deviations };

// A line of column names (point, countsA, countsB, then x, left and right, each with the name of
// the channel its axis showed), and one row for each stored point: the header row comes first,
// so that data-frame and array readers take the file with their defaults. The comment and the
// scan state are in the JSON text. With Deviations two more columns, "sd left" and "sd right",
// empty where the trace holds no counts.
std::string CsvOf(const DataFileContents& file, ExportColumns columns = ExportColumns::Stored);

// One object: "comment", "scanState" with every field of ScanState by name (spare slots
// included), "channels" with the names of the axes' channels, and the arrays "countsA",
// "countsB", "x", "left" and "right". Reals that are not finite are written as null. With
// Deviations the arrays "sdLeft" and "sdRight" follow, null where the trace holds no counts.
std::string JsonOf(const DataFileContents& file, ExportColumns columns = ExportColumns::Stored);

// The comment as the program shows it (up to a NUL, without trailing blanks), in UTF-8.
std::string CommentText(const Comment& comment);
