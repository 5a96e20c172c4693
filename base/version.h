#pragma once
// The version of the programs: the project's version, with the git commit it was built from
// when built from a git tree (e.g. "1.0.0+g76f390b", "+dirty" for uncommitted changes).

#include <string_view>

std::string_view ProgramVersion();
