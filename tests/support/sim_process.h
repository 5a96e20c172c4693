#pragma once
// Starts the ql530-sim program for a test, reads the pseudo-terminal it serves on from its first
// line of output, and stops it again.

#include <string>
#include <vector>

#include <sys/types.h>

class SimProcess {
  public:
    // Starts ql530-sim with `args`; Path() is empty when it did not start.
    explicit SimProcess(const std::vector<std::string>& args = {"--seed", "1"});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& Path() const { return path_; }
    // Signals and stops do nothing once the program has ended or when it never started.
    void Signal(int signal) const;
    // Sends `signal` and waits for the program to end; its exit status, -1 when it did not exit.
    int Stop(int signal);
    // Waits for the program to end by itself; its exit status, -1 when it did not exit.
    int Wait();

  private:
    std::string FirstLine();
    int Reap();

    pid_t pid_ = -1;
    int output_ = -1;
    std::string path_;
};
