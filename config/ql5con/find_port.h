#pragma once
// ql5con --find-port PORT [DEVICE...]: where serial port PORT of QL785.CFG does not answer, looks
// for the counter on every serial port (or the devices named) and offers to take the one it
// answers on for that port from now on, in the user's serial-port devices
// (config/serial_port_devices.h). The menu entry's launcher runs it when QL785 ends because the
// counter never answered; nothing is written unless the user takes the device.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "link/probe/probe.h"

namespace ql5con {

// Asks the user: the title, the text and the choices (the first the default); the index
// chosen, nothing when the question went unanswered.
using AskUser = std::function<std::optional<size_t>(
    const std::string& title, const std::string& text, const std::vector<std::string>& choices)>;

// The exit statuses of --find-port.
constexpr int kPortTaken = 0;     // a device was found, taken and kept
constexpr int kPortNotTaken = 1;  // none found, or the user left it
constexpr int kPortNotKept = 3;   // taken, but the devices' file could not be written

// Probes, writes a line per device to `out`, then asks or tells through `ask`; `devicesPath` is
// the file the device is kept in.
int FindPort(int port, const std::vector<std::string>& named, const std::string& devicesPath,
             const AskUser& ask, std::ostream& out, const ProbeBounds& bounds = {});

}  // namespace ql5con
