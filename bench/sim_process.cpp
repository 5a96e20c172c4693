/*
 * Runs a child program with its standard output on a pipe and takes the first line it prints as
 * the device name. The constructor returns only once that line has arrived, so Device() is filled
 * as soon as the object exists. Stop() ends the child and closes the pipe, for the destructor and
 * for a constructor that fails after the start.
 */
#include "bench/sim_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// The first line written to `fd`, without its line feed.
std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

}  // namespace

std::filesystem::path SimBinaryNextToThisProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ql530-sim";
}

SimProcess::SimProcess(const std::filesystem::path& binary,
                       const std::vector<std::string>& options) {
    int out[2];
    if (pipe(out) != 0) {
        throw std::runtime_error("cannot make a pipe for ql530-sim");
    }
    std::vector<std::string> args{binary.string()};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must stay unchanged until posix_spawn
    // has returned.
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int spawned =
        posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a child that exits without printing gives ReadLine an
    // end of file instead of an endless wait.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + binary.string());
    }
    output_ = out[0];
    device_ = ReadLine(output_);
    if (device_.empty()) {
        // No destructor runs for an object whose constructor throws, so the child is ended here.
        Stop();
        throw std::runtime_error(binary.string() + " printed no device");
    }
}

SimProcess::~SimProcess() {
    Stop();
}

void SimProcess::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Waiting reaps the child, which would otherwise stay as a zombie.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
}
