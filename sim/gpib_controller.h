#pragma once
// A USB-GPIB controller with the simulated counter on its bus, as ql530-sim --gpib-controller
// serves it: the host's serial line carries the controller's "++" text protocol, the bus
// carries data to the counter and its replies back.
//
// A host line ends at a carriage return or line feed; an ESC (27) makes the next byte a plain
// one, so that data can hold CR, LF, ESC and '+'. A line that begins with "++" is a command,
// any other line that is not empty is data for the device at the controller's address:
//   ++mode [0|1]       device (0) or controller (1) mode; only controller mode writes and reads
//   ++addr [N]         the address of the device written to and read from, 0 to 30
//   ++auto [0|1]       1: after each data line, read the device up to its EOI
//   ++eos [0-3]        appended to data: CR LF, CR, LF, nothing
//   ++eoi [0|1]        EOI with the last data byte (the counter ends its commands at CR anyway)
//   ++read_tmo_ms [N]  how long a read waits for the device to talk, 1 to 3000 ms
//   ++ifc              interface clear (the simulated bus keeps no addressing between transfers)
//   ++ver              the controller's version line
//   ++read [eoi|N]     read the device up to its EOI, or up to the byte N (passed on with the
//                      rest)
// A setting command without its argument answers its value. The controller's own answers end
// with CR LF; bytes read from the bus are passed on as they come. A command it does not know,
// or an argument out of range, is answered "Unrecognized command". The counter talks one reply
// line at a time and ends each with EOI. A read from an address where no device is, or from a
// device with nothing to say, passes nothing once the read time-out is over; until then the
// controller carries out no further line. Data for an address where no device is are lost.
//
// It starts in device mode, at address 0, reading after each data line, appending CR LF and with
// a read time-out of 500 ms, so that a host which does not set it up finds it does not work.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "sim/counter.h"

constexpr char kSimControllerVersion[] = "ql530-sim GPIB controller 1.0";
constexpr int kDefaultSimGpibAddress = 8;
constexpr int kHighestSimGpibAddress = 30;

class SimGpibController {
  public:
    // `counter` must outlive the controller; it is the device at `counterAddress`.
    SimGpibController(SimulatedCounter& counter, int counterAddress);

    // How many of `bytes` finish the host's current line, its end included; nothing when they
    // do not finish it.
    std::optional<size_t> LineLength(std::string_view bytes) const;
    // Bytes of the host's line that arrived at `now` (microseconds), none after its end. A finished
    // line is carried out at once, or after the read the controller is waiting out; it is returned
    // as the host sent it, without its end, for a log. Empty lines are passed over.
    std::optional<std::string> Receive(int64_t now, std::string_view bytes);
    // Carries out the lines that waited for a read whose time-out is over by `now`.
    void Tick(int64_t now);
    // Everything for the host so far; the controller forgets it.
    std::string TakeOutput();
    // When the read being waited out gives up; nothing while the controller is free.
    std::optional<int64_t> NextWake() const { return busyUntil_; }

  private:
    struct HostLine {
        std::string sent;  // as the host sent it, escapes included
        std::string text;  // with the escapes taken out
    };

    void CarryOut(int64_t now, const HostLine& line);
    void Command(int64_t now, std::string_view command);
    bool Setting(std::string_view name, const std::optional<int>& value);
    void Data(int64_t now, std::string_view data);
    void Read(int64_t now, std::optional<char> end);
    void Answer(std::string_view text);

    SimulatedCounter& counter_;
    int counterAddress_;
    HostLine line_;  // the line being received
    bool escaped_ = false;
    std::deque<HostLine> waiting_;
    std::optional<int64_t> busyUntil_;
    int mode_ = 0;
    int address_ = 0;
    int autoRead_ = 1;
    int endOfSend_ = 0;
    int endOrIdentify_ = 1;
    int readTimeoutMillis_ = 500;
    std::string talking_;  // what is left of the counter's reply line after a read that stopped
    std::string output_;
};
