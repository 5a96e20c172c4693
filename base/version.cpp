/*
 * Recognises a lone --version argument and answers it, turning a failed write into the caller's
 * status.
 */
#include "base/version.h"

#include <iostream>

#include "version.inc"

std::string_view ProgramVersion() {
    return kProgramVersion;
}

bool AsksForVersion(int argc, char** argv) {
    return argc == 2 && std::string_view(argv[1]) == "--version";
}

int AnswerVersion(std::string_view program, int failedStatus) {
    std::cout << program << ' ' << ProgramVersion() << '\n' << std::flush;
    // Flushed above, so a full disk already shows here.
    if (std::cout.good()) {
        return 0;
    }
    std::cerr << program << ": cannot write the version to the standard output\n";
    return failedStatus;
}
