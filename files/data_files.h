#pragma once
// Storing the acquisition in a data file and loading one back (layout in files/records).

#include <string>

#include "files/records/data_file.h"
#include "frame/state/program.h"

// Creates or replaces the file through a temporary file beside it: a failure at any step shows
// the file error message and leaves an old file of that name as it was. Memory is not changed;
// once the file is written, the recovery copy of the acquisition is removed.
void StoreDataFile(Program& p, const std::string& fullName, const Comment& comment);
// The same without the message: false when the file could not be written.
bool WriteDataFile(Program& p, const std::string& fullName, const Comment& comment);

// Reads and checks the whole file, then takes it as TakeDataFile does (the recovery copy stays,
// holding the acquisition replaced). A file that cannot be read or does not have its layout shows
// the file error message and changes nothing in memory.
void LoadDataFile(Program& p, const std::string& fullName);
// The same without waiting: no file error message (false instead), the comment shown on the
// prompt line without its message box.
bool ReadDataFile(Program& p, const std::string& fullName);

// Replaces the acquisition with the contents of a data file, redraws the plot, shows the comment
// and waits for a key.
void TakeDataFile(Program& p, const DataFileContents& contents);
