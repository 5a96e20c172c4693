#pragma once
// The serial devices this computer has, for the message that ends start-up when the configured
// port cannot be opened. A port is a tty backed by hardware: the legacy 8250 ports only when a
// UART was detected behind them, every USB adapter with the product name its firmware reports.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct SerialPortInfo {
    std::string device;       // the path to open, such as /dev/ttyUSB0
    std::string description;  // product name and stable /dev/serial/by-id name; may be empty
    std::string stableName;   // the /dev/serial/by-id name alone; empty when there is none
};

// Where the system shows its ttys; tests point these at a tree of their own.
struct SerialPortRoots {
    std::filesystem::path ttyClass = "/sys/class/tty";
    std::filesystem::path byId = "/dev/serial/by-id";
    std::filesystem::path dev = "/dev";
};

// The ports in name order.
std::vector<SerialPortInfo> ListSerialPorts(const SerialPortRoots& roots = {});

// One line for the user: the ports and their descriptions, or that there are none; `option` is
// the command-line option that chooses one.
std::string SerialPortsLine(const std::vector<SerialPortInfo>& ports,
                            std::string_view option = "--serial-port");
