/*
 * Passes the words on as a null-terminated argv; posix_spawn does not search PATH, so the first
 * must be a path.
 */
#include "tests/support/spawn_program.h"

extern char** environ;

pid_t SpawnProgram(std::vector<std::string> words, const posix_spawn_file_actions_t& actions) {
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return pid;
}
