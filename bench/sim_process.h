#pragma once
// The simulated counter ql530-sim as a child process: started with the given options, its
// pseudo-terminal read from the first line it prints, stopped (SIGTERM) when the object goes.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// ql530-sim in the directory of the running benchmark program, where the build puts both.
std::filesystem::path SimBinaryNextToThisProgram();

class SimProcess {
  public:
    // Throws std::runtime_error when the program cannot be started or prints no device.
    SimProcess(const std::filesystem::path& binary, const std::vector<std::string>& options);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& Device() const { return device_; }

  private:
    void Stop();

    pid_t pid_ = -1;
    int output_ = -1;  // kept open: a closed pipe would end the child at its next line
    std::string device_;
};
