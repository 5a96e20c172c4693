/*
 * Probes serial devices and, once the user agrees, keeps one that answers directly as the device
 * for a numbered port. The probe's lines go both to the output stream and into the text shown when
 * no serial counter is found, so they can be read without a terminal. Finding no device or no
 * serial counter, or getting anything but agreement, ends the run before the devices' file is
 * touched.
 */
#include "config/ql5con/find_port.h"

#include <algorithm>

#include "config/serial_port_devices.h"

namespace ql5con {

namespace {

constexpr char kTitle[] = "QL785: finding the counter";

std::string Lines(const std::vector<ProbeResult>& results) {
    std::string text;
    for (const ProbeResult& result : results) {
        text += result.line + "\n";
    }
    return text;
}

}  // namespace

int FindPort(int port, const std::vector<std::string>& named, const std::string& devicesPath,
             const AskUser& ask, std::ostream& out, const ProbeBounds& bounds) {
    const std::vector<std::string> devices = DevicesToProbe(named);
    if (devices.empty()) {
        out << NoSerialDeviceLine() << '\n';
        ask(kTitle, NoSerialDeviceLine(), {"OK"});
        return kPortNotTaken;
    }
    const std::vector<ProbeResult> results = ProbeDevices(devices, bounds);
    out << Lines(results) << std::flush;
    // Just a counter directly on a serial line will do, because the kept device stands for a
    // serial port. When several answer, the first in probe order is offered.
    const auto serial = std::find_if(results.begin(), results.end(), [](const ProbeResult& r) {
        return r.found == ProbeFound::SerialCounter;
    });
    if (serial == results.end()) {
        // A counter behind a controller changes the wording and nothing else: it is not offered,
        // and the status stays kPortNotTaken.
        const bool controller = std::any_of(results.begin(), results.end(), [](const auto& r) {
            return r.found == ProbeFound::ControllerCounter;
        });
        ask(kTitle,
            std::string(controller ? "The QL530 answers only behind a GPIB controller:\n\n"
                                   : "The QL530 answers on no serial port of this computer:\n\n") +
                Lines(results),
            {"OK"});
        return kPortNotTaken;
    }
    const std::string portName = "serial port " + std::to_string(port);
    const std::string question = "The QL530 answers on " + serial->device + ".\n\nTake " +
                                 serial->device + " for " + portName +
                                 " of QL785.CFG from now on? QL785 then reaches the counter "
                                 "there whenever it starts without --serial-port; " +
                                 devicesPath + " keeps it.";
    const std::optional<size_t> answer = ask(kTitle, question, {"Take it", "Leave"});
    // The comparison covers two cases: index 1 (Leave) and an empty optional from an unanswered
    // question both differ from 0, so neither reaches the write.
    if (answer != 0) {
        out << serial->device << " was not taken for " << portName << ".\n";
        return kPortNotTaken;
    }
    if (const auto failure = RememberSerialPortDevice(devicesPath, port, serial->device)) {
        out << *failure << '\n';
        ask(kTitle, *failure, {"OK"});
        return kPortNotKept;
    }
    out << serial->device << " is " << portName << " from now on (" << devicesPath << ").\n";
    return kPortTaken;
}

}  // namespace ql5con
