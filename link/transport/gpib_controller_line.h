#pragma once
// The serial line to a USB-GPIB controller that takes the "++" text protocol: a line that begins
// with "++" is a command to the controller, any other line is data for the device at the
// controller's address, and every line ends with a line feed. The controller is in charge of
// the bus: it addresses the device as listener for data and as talker for a read.

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "link/transport/serial_transport.h"
#include "link/transport/transport.h"

// The highest primary address a device can have on the bus.
constexpr int kHighestGpibAddress = 30;

// The byte that makes the next data byte a plain one.
constexpr char kControllerEscape = 27;

// Data as the controller takes it: CR, LF, ESC and '+' each preceded by an ESC, so that none of
// them ends the line or starts a command, and none is dropped.
std::string EscapeControllerData(std::string_view bytes);

enum class DeviceReply { Complete, Missing };

// `budget` is how long the controller itself may take to answer, and also how long it waits for
// a device to talk (its read time-out).
class GpibControllerLine {
  public:
    ~GpibControllerLine();
    GpibControllerLine(const GpibControllerLine&) = delete;
    GpibControllerLine& operator=(const GpibControllerLine&) = delete;

    // A command line: "++" and its text, then a line feed.
    LinkResult Command(std::string_view text);
    // The bytes, escaped, as one data line; nothing at all for no bytes (there is nothing to put
    // on the bus).
    LinkResult Data(std::string_view bytes);
    // Makes `address` the device written to and read from ("++addr"), unless it is already.
    LinkResult Address(int address);
    // Reads the addressed device up to its carriage return ("++read 13") into `room`, carriage
    // return included; what does not fit is dropped. Whatever waits on the line before is
    // dropped first (and kept for TakeDropped): it cannot be the answer to a read not yet asked
    // for. Missing when the carriage return does not come within kLongestReply characters or
    // within two budgets (the controller's read time-out and one for the reply to reach the
    // line); `stored` says how much came all the same.
    DeviceReply Read(std::span<char> room, size_t& stored);
    // Whether the controller answers "++ver" within the budget (with any line).
    bool Answers();
    // The bytes reads dropped since the last call.
    std::string TakeDropped();
    // Whether a network connection to the controller was reset.
    bool Reset() const { return reset_; }
    // Whether the line sent more than a reply can be (kLongestReply without its end, or more
    // than kMostStrayBytes waiting before a read).
    bool Flooded() const { return floods_; }

  private:
    friend OpenResult<GpibControllerLine> GpibControllerLineOpen(const std::string&, int,
                                                                 std::chrono::milliseconds);

    GpibControllerLine(int fd, std::chrono::milliseconds budget, int address);
    LinkResult Write(const std::string& bytes);
    LinkResult DropWaitingBytes();
    LinkResult ReadOne(char& c, std::chrono::steady_clock::time_point deadline);
    LinkResult Noted(LinkResult result);
    bool Floods(size_t taken);

    int fd_;
    std::chrono::milliseconds budget_;
    int address_;
    std::string dropped_;
    bool reset_ = false;
    bool floods_ = false;
};

// Opens the device as a serial line and puts the controller in charge of the bus with `address`
// as the device (mode, address, no read after each data line, nothing appended to data, EOI with
// the last byte, the read time-out, interface clear), then checks that it answers "++ver". Each
// failure is Unavailable with a line naming the device: an address outside 0 to 30, a device
// that cannot be opened (with a second line listing the serial ports), a controller that does
// not answer.
OpenResult<GpibControllerLine> GpibControllerLineOpen(
    const std::string& device, int address, std::chrono::milliseconds budget = kSerialReplyBudget);
