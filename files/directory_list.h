#pragma once
// The directory list: the files matching a pattern in a box of up to ten rows a page, from
// which Enter loads one.

#include <cstdint>
#include <string>

#include "frame/state/program.h"

constexpr int kMaxListedFiles = 60;
constexpr int kListRowsPerPage = 10;

// Loads the file of the given full name (a data file, a settings file).
using FileLoader = void (*)(Program& p, const std::string& fullName);

// Lists the files of the data path that match the pattern; Esc leaves, Enter passes the chosen
// file's full name to the loader. A data path whose directory cannot be read shows " Drive Not
// Ready Error ", one without matching files "No Files Found!".
void DirectoryList(Program& p, const char* pattern, FileLoader loader);

// A DOS date word as the list shows it: month, day and year in two columns each (" 3/15/88",
// "12/24/26").
std::string ListDateText(uint16_t dateWord);
