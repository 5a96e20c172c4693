/*
 * Builds the list of usable serial ports from the system's tty directory and words it for the
 * user. Entries without hardware are filtered out first, the remaining names are sorted, and each
 * is then looked up twice: up the device tree for a product name, and among the by-id links for a
 * stable name. File system errors are taken as missing information, so a failed lookup leaves a
 * description shorter or the list empty. No state is kept between calls.
 */
#include "link/transport/serial_ports.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// How far above a tty's device node the USB device with its product name may sit: one level for
// a modem-class adapter (ttyACM), two for a converter behind a usb-serial port (ttyUSB).
constexpr int kProductSearchDepth = 3;

// A file that cannot be opened gives an empty string, the same as an empty first line.
std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

// The kernel registers every possible 8250 port; type 0 means no UART answered there.
bool HasHardware(const fs::path& ttyDir, const std::string& name) {
    std::error_code error;
    if (!fs::exists(ttyDir / "device", error)) {
        return false;
    }
    // The prefix test holds for ttyS0 but not for ttyUSB0, which therefore passes on its device
    // entry alone.
    if (name.rfind("ttyS", 0) != 0 || !fs::exists(ttyDir / "type", error)) {
        return true;
    }
    return FirstLine(ttyDir / "type") != "0";
}

std::string ProductName(const fs::path& ttyDir) {
    std::error_code error;
    // Resolving the links first makes parent_path() climb the real device tree instead of the
    // class directory.
    fs::path node = fs::canonical(ttyDir / "device", error);
    if (error) {
        return {};
    }
    for (int level = 0; level < kProductSearchDepth && node.has_parent_path(); ++level) {
        node = node.parent_path();
        if (fs::exists(node / "product", error)) {
            return FirstLine(node / "product");
        }
    }
    return {};
}

std::string StableName(const fs::path& byId, const fs::path& device) {
    std::error_code error;
    const fs::path target = fs::canonical(device, error);
    if (error) {
        return {};
    }
    for (const fs::directory_entry& link : fs::directory_iterator(byId, error)) {
        // Each link has its own error, so one that leads nowhere is passed over and the search
        // goes on.
        std::error_code linkError;
        if (fs::canonical(link.path(), linkError) == target && !linkError) {
            return link.path().string();
        }
    }
    return {};
}

std::string Describe(const std::string& product, const std::string& stableName) {
    if (product.empty() || stableName.empty()) {
        // At most one of the two has text here, so joining them needs no comma.
        return product + stableName;
    }
    return product + ", " + stableName;
}

}  // namespace

std::vector<SerialPortInfo> ListSerialPorts(const SerialPortRoots& roots) {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(roots.ttyClass, error)) {
        const std::string name = entry.path().filename().string();
        if (HasHardware(entry.path(), name)) {
            names.push_back(name);
        }
    }
    // Directory order is unspecified; names compare as text, so ttyS10 comes before ttyS2.
    std::sort(names.begin(), names.end());
    std::vector<SerialPortInfo> ports;
    for (const std::string& name : names) {
        const fs::path device = roots.dev / name;
        const std::string stable = StableName(roots.byId, device);
        ports.push_back(
            {device.string(), Describe(ProductName(roots.ttyClass / name), stable), stable});
    }
    return ports;
}

std::string SerialPortsLine(const std::vector<SerialPortInfo>& ports, std::string_view option) {
    if (ports.empty()) {
        return "No serial ports were found on this computer.";
    }
    std::string line = "Serial ports here (choose one with " + std::string(option) + " DEVICE):";
    for (size_t i = 0; i < ports.size(); ++i) {
        line += (i == 0 ? " " : ", ") + ports[i].device;
        if (!ports[i].description.empty()) {
            line += " (" + ports[i].description + ")";
        }
    }
    return line;
}
