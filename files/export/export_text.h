#pragma once
// A data file as text for other programs: CSV for spreadsheets and data frames, JSON with every
// stored field.

#include <string>

#include "files/records/data_file.h"

// A "#" line with the comment, a line of column names (point, countsA, countsB, then x, left and
// right, each with the name of the channel its axis showed), and one row for each stored point.
std::string CsvOf(const DataFileContents& file);

// One object: "comment", "scanState" with every field of ScanState by name (spare slots
// included), "channels" with the names of the axes' channels, and the arrays "countsA",
// "countsB", "x", "left" and "right". Reals that are not finite are written as null.
std::string JsonOf(const DataFileContents& file);

// The comment as the program shows it (up to a NUL, without trailing blanks), in UTF-8.
std::string CommentText(const Comment& comment);
