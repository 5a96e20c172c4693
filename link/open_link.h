#pragma once
// Opening the link to the counter at start-up, as the link kind of the configuration selects.

#include <cstdint>
#include <optional>
#include <string>

#include "config/serial_port_devices.h"
#include "frame/state/program.h"

// Where a National Instruments link (kind 2) finds its counter.
enum class GpibCounter {
    Board,      // the GPIB library and the board it drives
    InProcess,  // a simulated counter inside the program, on a simulated bus
};

// What the command line adds to the configuration.
struct LinkOptions {
    std::optional<std::string> serialDevice;  // --serial-port: the device for the chosen port
    GpibCounter gpibCounter = GpibCounter::Board;
    std::optional<uint64_t> simulatedSeed;  // for in-process counters; random without one
    // --gpib-controller: the serial device of a USB-GPIB controller that carries the GPIB link
    std::optional<std::string> gpibController = std::nullopt;
    // --gpib-address: the counter's bus address behind it, instead of the configuration's
    std::optional<int> gpibAddress = std::nullopt;
    // The user's devices for serial ports 1 and 2, taken where --serial-port names none.
    SerialPortDevices portDevices = {};
};

// Opens the link and stores its transport in p.transport: kind 2 the National Instruments
// board, 3 and 5 the Capital Equipment card (simulated, with the counter in-process, since the
// card's routines only exist in its DOS memory), 4 the echo of demonstration mode, every other kind
// the serial line. With --gpib-controller the GPIB kinds go through the USB-GPIB controller instead
// (kinds 3 and 5 with the card's bus texts carried out by it), and any other kind ends the
// program. A link that cannot be opened ends the program (EndForOpenFailure).
void OpenLink(Program& p, const LinkOptions& options);

// The link the configuration and the command line choose, in words: "demonstration",
// "serial /dev/ttyS0", "gpib board", "gpib card", "gpib controller /dev/ttyUSB0".
std::string LinkDescription(const Program& p, const LinkOptions& options);

// How start-up ends when the link cannot be opened: a refused first bus command is a lost link,
// an unknown counter name leaves graphics and ends with its line, anything else ends with the
// transport's lines.
[[noreturn]] void EndForOpenFailure(Program& p, const OpenFailure& failure);
