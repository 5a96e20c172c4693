/*
 * Turns the ProgramEnd that an action throws into a return value; other exceptions pass through.
 */
#include "tests/support/program_ends.h"

#include <gtest/gtest.h>

ProgramEnd EndOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ProgramEnd& end) {
        return end;
    }
    // ADD_FAILURE lets the test go on, so a placeholder end is still returned.
    ADD_FAILURE() << "the program did not end";
    return ProgramEnd{EndReason::Quit, {}};
}
