/*
 * Runs a child program with its standard output on a pipe and keeps the first line it prints as
 * the path. The constructor waits for that line, so the path is settled when it returns. Stop and
 * Wait both end in Reap, which collects the child once and forgets its id; after that signals and
 * the destructor leave the id alone.
 */
#include "tests/support/sim_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/spawn_program.h"

namespace {
constexpr int kStartMillis = 5000;
}

SimProcess::SimProcess(const std::vector<std::string>& args) {
#ifdef QL530_SIM_BINARY
    int out[2];
    if (pipe(out) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> words{QL530_SIM_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    pid_ = SpawnProgram(words, actions);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy open, a child that died early would cost the full timeout instead of showing
    // as end of file.
    close(out[1]);
    output_ = out[0];
    if (pid_ < 0) {
        return;
    }
    path_ = FirstLine();
#else
    (void)args;
#endif
}

SimProcess::~SimProcess() {
    if (pid_ > 0) {
        Stop(SIGKILL);
    }
    if (output_ >= 0) {
        close(output_);
    }
}

std::string SimProcess::FirstLine() {
    std::string line;
    for (char c = 0; c != '\n';) {
        pollfd ready{output_, POLLIN, 0};
        if (poll(&ready, 1, kStartMillis) != 1 || read(output_, &c, 1) != 1) {
            // Half a path is never returned.
            return {};
        }
        line += c;
    }
    line.pop_back();
    return line;
}

void SimProcess::Signal(int signal) const {
    if (pid_ > 0) {
        kill(pid_, signal);
    }
}

int SimProcess::Stop(int signal) {
    Signal(signal);
    return Reap();
}

int SimProcess::Wait() {
    return Reap();
}

int SimProcess::Reap() {
    if (pid_ <= 0) {
        return -1;
    }
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, 0);
    pid_ = -1;
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
