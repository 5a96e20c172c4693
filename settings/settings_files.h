#pragma once
// Settings files from the Setup submenu: the counter set-up with the key macros stored under a
// name with a comment (F4), and loaded back by name (F5) or from the directory list (F3), after
// which every setting is sent to the counter.

#include <string>

#include "files/records/data_file.h"
#include "frame/state/program.h"

// F4: the file name entry, then the file created, the comment typed and the file written.
void SaveSettingsFile(Program& p);
// F5: the file name entry, then the file loaded.
void GetSettingsFile(Program& p);
// F3: the settings files of the data path in the directory list; Enter loads one.
void ListSettingsFiles(Program& p);

// Replaces the settings and the macros with the file's, sends every setting to the counter and
// shows the file's comment. A file that cannot be read or is shorter than a settings file shows
// the file error message and changes nothing.
void LoadSettingsFile(Program& p, const std::string& fullName);

// Without keys or waiting: the file written with the settings, the macros and the comment
// (false when it could not be), and loaded as LoadSettingsFile does with its comment on the
// prompt line only (false when it could not be read, and nothing changed).
bool WriteSettingsFile(Program& p, const std::string& fullName, const Comment& comment);
bool ReadSettingsFile(Program& p, const std::string& fullName);
