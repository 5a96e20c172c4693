#pragma once
// What every file command shares: the file name entry, the drive probe, the file error message,
// and the place on the disk a full file name stands for.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_names.h"
#include "files/records/data_file.h"
#include "frame/state/program.h"

// What a command does with its file: the probe checks that the directory can be read, or
// written to.
enum class FileUse { Read, Write };

// "Filename: ", the typed name composed with the pattern's extension and the data path, then
// the drive probe. The full name, or nothing with the cancel flag set: after Esc (nothing
// shown), after a refused name (the file error message) or a failed probe (" Drive Not Ready
// Error ").
std::optional<std::string> FileNameEntry(Program& p, const char* pattern, FileUse use);

// The same composition and probe for the name of a file picked from the directory list.
std::optional<std::string> FileNameFromList(Program& p, std::string_view diskName,
                                            const char* pattern);

// Why a composed name cannot be used: it does not fit (the file error message), or its
// directory cannot be used (" Drive Not Ready Error ").
enum class NameCheck { Usable, DoesNotFit, DriveNotReady };
NameCheck CheckFileName(const Program& p, const ComposedName& name, FileUse use);

// Whether the directory the full name lies in exists and can be read (or written to).
bool DriveReady(const Program& p, std::string_view fullName, FileUse use);

// " File Error in " and the full name in the highlight pen, with a beep; waits for a key.
void FileErrorMessage(Program& p, std::string_view fullName);
// The comment of a file just loaded on the prompt line, at most 59 characters of it, then a
// message box that waits for a key.
void ShowFileComment(Program& p, const Comment& comment);
// The comment on the prompt line alone.
void DrawFileComment(Program& p, const Comment& comment);
// " Drive Not Ready Error " in a message box.
void DriveNotReadyMessage(Program& p);

// The file a full name stands for on this disk (see base/dos_names.h).
std::filesystem::path DiskPath(const Program& p, std::string_view fullName);

// The data path without its padding.
std::string_view DataPathText(const Program& p);
