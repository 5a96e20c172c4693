#pragma once
// Who else has a serial device open, read from /proc: a line that another program uses must not
// be written to, and the user wants to know which program to end.

#include <filesystem>
#include <string>
#include <vector>

struct DeviceHolder {
    int pid = 0;
    std::string name;  // the program's name as the kernel keeps it
};

// The other processes with `device` open, in process-number order. A pseudo-terminal's own
// server (the process that holds its master side, such as a simulator) is not counted: it is
// the far end of the line, not a user of it. Processes whose descriptors cannot be read are
// passed over.
std::vector<DeviceHolder> DeviceHolders(const std::string& device,
                                        const std::filesystem::path& proc = "/proc");
