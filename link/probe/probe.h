#pragma once
// Finding the counter: each serial device (or "tcp:" address) is tried for the QL530 itself at
// 19200 baud 8N2 and for a "++" GPIB controller with the counter behind it at one of the bus
// addresses 0 to 30. The only text the counter can ever receive is a query that changes nothing
// ("CM"); "++" commands go out only on a line where no counter answered it. A device that
// another program has open is not touched.

#include <chrono>
#include <string>
#include <vector>

#include "link/transport/serial_ports.h"

enum class ProbeFound { Nothing, SerialCounter, ControllerCounter };

struct ProbeResult {
    ProbeFound found = ProbeFound::Nothing;
    std::string device;   // as QL785 is to be told it
    int gpibAddress = 0;  // ControllerCounter: where the counter answered
    std::string line;     // what answered and the command line that uses it, or what to do
};

// How long each step may take. A counter answers its query within milliseconds; on a GPIB bus
// every empty address costs the controller's read time-out and as much again for its silence
// to be sure, so 31 addresses take about 31 x 2 x `controllerRead`.
struct ProbeBounds {
    std::chrono::milliseconds reply{300};          // the counter's or the controller's answer
    std::chrono::milliseconds controllerRead{50};  // the controller's read time-out on the bus
};

// One device, start to end; "tcp:HOST" is taken as "tcp:HOST:1234".
ProbeResult ProbeDevice(const std::string& device, const ProbeBounds& bounds = {});

// All of them at once, each on a thread of its own; the results in the order of `devices`.
std::vector<ProbeResult> ProbeDevices(const std::vector<std::string>& devices,
                                      const ProbeBounds& bounds = {});

// The devices named (each once), or else every serial port of the computer by its stable name
// where it has one.
std::vector<std::string> DevicesToProbe(const std::vector<std::string>& named,
                                        const SerialPortRoots& roots = {});

// The line when there is nothing to probe.
std::string NoSerialDeviceLine();

// Probes and prints one line per device (or NoSerialDeviceLine) to `out`; whether a counter was
// found.
bool ProbeAndReport(const std::vector<std::string>& named, std::ostream& out,
                    const ProbeBounds& bounds = {});
