#pragma once
// Catching the end of the program that an action brings about.

#include <functional>

#include "frame/state/program_end.h"

// The end that `action` brings the program to; a test failure when it returns instead.
ProgramEnd EndOf(const std::function<void()>& action);
