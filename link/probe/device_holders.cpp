/*
 * Resolves the device to its real path, then compares that path with the descriptor links of each
 * numbered process directory under proc. Look gathers what one process holds, and DeviceHolders
 * keeps those that open the device without also serving it. A process that cannot be read yields
 * no descriptors and so drops out.
 */
#include "link/probe/device_holders.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPtyPrefix = "/dev/pts/";

std::optional<int> ProcessNumber(const fs::path& entry) {
    const std::string name = entry.filename().string();
    // Entries such as "self" or "meminfo" stop here, so stoi sees digits only.
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) {
        return std::nullopt;
    }
    return std::stoi(name);
}

std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The pseudo-terminal number a master descriptor serves, from its "tty-index:" line.
std::optional<std::string> MasterIndex(const fs::path& process, const std::string& fd) {
    std::ifstream in(process / "fdinfo" / fd);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("tty-index:", 0) == 0) {
            // 10 is the length of "tty-index:", so "tty-index:\t3" gives "3".
            const size_t digit = line.find_first_not_of(" \t", 10);
            return digit == std::string::npos ? std::string() : line.substr(digit);
        }
    }
    return std::nullopt;
}

struct Descriptors {
    bool opensDevice = false;
    bool servesDevice = false;  // holds the master side of the pseudo-terminal `device`
};

Descriptors Look(const fs::path& process, const fs::path& device) {
    Descriptors found;
    const std::string path = device.string();
    const bool pty = path.rfind(kPtyPrefix, 0) == 0;
    std::error_code error;
    // With the error code, a directory that may not be opened gives an empty loop instead of an
    // exception.
    for (const fs::directory_entry& fd : fs::directory_iterator(process / "fd", error)) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(fd.path(), linkError);
        if (linkError) {
            continue;
        }
        if (target == device) {
            // For /dev/pts/3, a ptmx descriptor counts only when its index is "3"; other masters
            // belong to other terminals.
            found.opensDevice = true;
        } else if (pty && target.filename() == "ptmx" &&
                   MasterIndex(process, fd.path().filename().string()) ==
                       path.substr(kPtyPrefix.size())) {
            found.servesDevice = true;
        }
    }
    return found;
}

}  // namespace

std::vector<DeviceHolder> DeviceHolders(const std::string& device, const fs::path& proc) {
    std::error_code error;
    // The links in /proc name the real node, so a symbolic link given as the device would match
    // nothing unresolved.
    const fs::path target = fs::canonical(device, error);
    if (error) {
        return {};
    }
    std::vector<DeviceHolder> holders;
    for (const fs::directory_entry& entry : fs::directory_iterator(proc, error)) {
        const std::optional<int> pid = ProcessNumber(entry.path());
        if (!pid || *pid == getpid()) {
            continue;
        }
        const Descriptors found = Look(entry.path(), target);
        if (found.opensDevice && !found.servesDevice) {
            holders.push_back({*pid, FirstLine(entry.path() / "comm")});
        }
    }
    // Directory iteration promises no order.
    std::sort(holders.begin(), holders.end(),
              [](const DeviceHolder& a, const DeviceHolder& b) { return a.pid < b.pid; });
    return holders;
}
