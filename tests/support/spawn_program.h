#pragma once
// Starts a program of the build for a test, with the descriptors `actions` sets up.

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

// The program `words[0]` with the arguments after it, in this process' environment; its process
// id, or -1 when it could not be started.
pid_t SpawnProgram(std::vector<std::string> words, const posix_spawn_file_actions_t& actions);
