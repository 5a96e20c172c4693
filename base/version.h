#pragma once
// The version of the programs: the project's version, with the git commit it was built from
// when built from a git tree (e.g. "1.0.0+g76f390b", "+dirty" for uncommitted changes).

#include <string_view>

std::string_view ProgramVersion();

// Whether the command line is `--version` alone: the one way every program asks for it.
bool AsksForVersion(int argc, char** argv);

// Answers `PROGRAM --version` with "PROGRAM VERSION" on the standard output: 0, or
// `failedStatus` with a line on the standard error when the output could not be written (closed,
// or a full disk).
int AnswerVersion(std::string_view program, int failedStatus);
