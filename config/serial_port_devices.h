#pragma once
// Which device stands for each serial port of QL785.CFG, kept in the user's own configuration:
// QL785.CFG, whose layout is the DOS program's, names only "serial port 1" or "serial port 2",
// which are /dev/ttyS0 and /dev/ttyS1 unless this file says otherwise. A counter on a USB serial
// adapter is reached from the menu this way, without --serial-port.
//
// The file is $XDG_CONFIG_HOME/ql785/serial-ports ($HOME/.config/ql785/serial-ports where
// XDG_CONFIG_HOME is not set or not absolute): lines "port1 = DEVICE" and "port2 = DEVICE";
// blank lines and lines starting with "#" are ignored. The launcher of the menu entry writes it
// (through ql5con --find-port) once the user takes a counter its probe found.

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>

// The devices of serial ports 1 and 2, where the file names one.
struct SerialPortDevices {
    std::array<std::optional<std::string>, 2> ports;
};

// Where the file is, from the environment's XDG_CONFIG_HOME and HOME (as getenv gives them,
// each possibly null); nothing when neither gives an absolute directory.
std::optional<std::string> SerialPortDevicesPath(const char* configHome, const char* home);
inline std::optional<std::string> SerialPortDevicesPath() {
    return SerialPortDevicesPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

// The file's devices; no file gives none. A file that cannot be read or has a line that is not
// one of its lines gives a message naming the file (and the line).
std::variant<SerialPortDevices, std::string> ReadSerialPortDevices(const std::string& path);

// The file's text for `devices`.
std::string SerialPortDevicesText(const SerialPortDevices& devices);

// Sets the device of `port` (1 or 2) in the file, keeping the other port's, making the
// directory where there is none; the file is written beside and renamed over the old one.
// Nothing on success, else a message.
std::optional<std::string> RememberSerialPortDevice(const std::string& path, int port,
                                                    const std::string& device);
