#include "base/version.h"

#include "version.inc"

std::string_view ProgramVersion() {
    return kProgramVersion;
}
