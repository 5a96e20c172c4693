#pragma once
// The names of the temporary files a SafeFile writes beside its target, and the removal of those
// that a process which no longer exists left behind (one killed during a save, say).
//
// A temporary name is ".NAME.tmp-PID-N": the target's file name, the process id of the writer
// and a number counting that process' temporary files, both in decimal without leading zeros.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

std::string TemporaryNameOf(std::string_view fileName, pid_t pid, unsigned number);

// The process id in a temporary name of that form; nothing for any other name.
std::optional<pid_t> TemporaryNameOwner(std::string_view name);

// Removes from the directory (empty: the current one) every regular file whose name is a
// temporary name of a process that does not exist. Nothing else is touched: another name, a
// directory or a link of such a name, the temporary file of a running process (also one of
// another user's). What cannot be looked at or removed stays; a write into the directory goes on
// all the same.
void RemoveStaleTemporaries(const std::filesystem::path& directory);

// RemoveStaleTemporaries the first time in this process that it is asked for the directory
// (however its path is spelled: the directory is known by its path with every link resolved);
// nothing at later calls. A process that is gone cannot leave more files, so one sweep a run
// finds what there is to find, while a listing at every write of a directory of thousands of
// files would cost more than all the writes. Safe from several threads.
void RemoveStaleTemporariesOnce(const std::filesystem::path& directory);
