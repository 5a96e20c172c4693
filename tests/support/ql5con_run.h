#pragma once
// Runs the ql5con program headless in a scratch directory, as program_run.h runs ql785.

#include <string>
#include <vector>

#include "tests/support/program_run.h"

// Runs ql5con --headless with `script` as its key script and the event log and a final
// screenshot in the directory; `extra` options are appended.
ProgramRun RunQl5con(const ScratchDir& dir, const std::string& script,
                     const std::string& extra = "");

// The same with no room for any file to grow, so that every write to a file fails ("File too
// large") as on a full disk. The event log and the output reach their files through pipes;
// there is no screenshot.
ProgramRun RunQl5conWithoutRoom(const ScratchDir& dir, const std::string& script);

// The bytes of `file` in the directory (empty when there is none).
std::string FileText(const ScratchDir& dir, const std::string& file);

// Every entry below the directory, by its path from there, but the runner's own files.
std::vector<std::string> EntriesOf(const ScratchDir& dir);
