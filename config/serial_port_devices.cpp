/*
 * Keeps the user's choice of device for serial ports 1 and 2 in a small text file of "port1 =
 * DEVICE" lines. Reading yields the set of devices or a message, and text is made from such a set.
 * Remembering a device joins the two: it reads the file, changes one entry and writes the whole
 * text back, so the reader must accept whatever the writer produces.
 */
#include "config/serial_port_devices.h"

#include <filesystem>
#include <string_view>

#include "base/safe_file.h"

namespace {

// A file of two lines; anything much larger is not this file.
constexpr size_t kMaxBytes = 64 * 1024;

// The result is a view into the argument's characters and must not outlive them. Dropping "\r"
// lets a file with CRLF line ends be read.
std::string_view Trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool IsAbsoluteDirectory(const char* path) {
    return path != nullptr && path[0] == '/';
}

}  // namespace

// A configHome that is unset or relative is passed over in favour of home, and with neither
// absolute there is no path at all.
std::optional<std::string> SerialPortDevicesPath(const char* configHome, const char* home) {
    if (IsAbsoluteDirectory(configHome)) {
        return std::string(configHome) + "/ql785/serial-ports";
    }
    if (IsAbsoluteDirectory(home)) {
        return std::string(home) + "/.config/ql785/serial-ports";
    }
    return std::nullopt;
}

std::variant<SerialPortDevices, std::string> ReadSerialPortDevices(const std::string& path) {
    std::error_code ec;
    // A missing file is an empty set, not an error. symlink_status does not follow links, so a
    // dangling link counts as present and goes on to the read instead of passing for no file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        return SerialPortDevices{};
    }
    const FileRead read = ReadRegularFile(path, kMaxBytes);
    if (!read.outcome.ok) {
        return read.outcome.message;
    }
    SerialPortDevices devices;
    std::string_view rest = read.bytes;
    // The count is raised in the loop header, so blank and comment lines, which are skipped with
    // continue, still count and the message names the line an editor shows.
    for (int number = 1; !rest.empty(); ++number) {
        const size_t end = rest.find('\n');
        const std::string_view line = Trimmed(rest.substr(0, end));
        // A last line without a newline gives npos: substr above has then taken all that was left,
        // and the empty view ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const size_t equals = line.find('=');
        const std::string_view name = Trimmed(line.substr(0, equals));
        // A line without "=" gets an empty device and so fails the same check as "port1 =" does.
        const std::string_view device = equals == std::string_view::npos
                                            ? std::string_view()
                                            : Trimmed(line.substr(equals + 1));
        if ((name != "port1" && name != "port2") || device.empty()) {
            return path + " line " + std::to_string(number) +
                   ": not \"port1 = DEVICE\" or \"port2 = DEVICE\"";
        }
        // A later line for the same port replaces the earlier one.
        devices.ports[name == "port1" ? 0 : 1] = std::string(device);
    }
    return devices;
}

std::string SerialPortDevicesText(const SerialPortDevices& devices) {
    std::string text =
        "# The devices QL785 takes for serial ports 1 and 2 of QL785.CFG when no --serial-port\n"
        "# is given (without a line: /dev/ttyS0 and /dev/ttyS1).\n";
    for (size_t i = 0; i < devices.ports.size(); ++i) {
        // A port without a device gets no line, so reading the text back leaves it unset.
        if (devices.ports[i]) {
            text += "port" + std::to_string(i + 1) + " = " + *devices.ports[i] + "\n";
        }
    }
    return text;
}

std::optional<std::string> RememberSerialPortDevice(const std::string& path, int port,
                                                    const std::string& device) {
    auto read = ReadSerialPortDevices(path);
    // A file that cannot be read or parsed stops the call here, before anything is overwritten.
    if (const auto* message = std::get_if<std::string>(&read)) {
        return *message;
    }
    SerialPortDevices devices = std::get<SerialPortDevices>(read);
    // The other port's entry is carried over from the file; the rest of the text is made afresh
    // from the set.
    devices.ports[port == 1 ? 0 : 1] = device;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The error code is tested rather than the return value, because create_directories also
    // returns false when the directory already exists.
    if (ec) {
        return "Cannot make " + std::filesystem::path(path).parent_path().string() + ": " +
               ec.message();
    }
    const FileOutcome written = WriteFileSafely(path, SerialPortDevicesText(devices));
    if (!written.ok) {
        return written.message;
    }
    return std::nullopt;
}
