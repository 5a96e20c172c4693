#include "link/transport/gpib_controller_line.h"

#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "link/transport/network_line.h"
#include "link/transport/serial_line.h"
#include "link/transport/serial_ports.h"

using std::chrono::steady_clock;

namespace {

bool NeedsEscape(char c) {
    return c == '\r' || c == '\n' || c == kControllerEscape || c == '+';
}

// Controller mode; the device's address; no read after each data line; nothing appended to the
// data, which carry their own carriage return; EOI with the last byte; the read time-out; and
// an interface clear, which makes the controller the one in charge of the bus.
std::vector<std::string> SetUpCommands(int address, std::chrono::milliseconds budget) {
    return {"mode 1", "addr " + std::to_string(address),
            "auto 0", "eos 3",
            "eoi 1",  "read_tmo_ms " + std::to_string(budget.count()),
            "ifc"};
}

LinkResult SetUp(GpibControllerLine& line, int address, std::chrono::milliseconds budget) {
    for (const std::string& command : SetUpCommands(address, budget)) {
        if (line.Command(command) == LinkResult::Lost) {
            return LinkResult::Lost;
        }
    }
    return LinkResult::Ok;
}

OpenFailure Unavailable(std::vector<std::string> lines) {
    return {OpenFailureKind::Unavailable, std::move(lines)};
}

}  // namespace

std::string EscapeControllerData(std::string_view bytes) {
    std::string escaped;
    for (char c : bytes) {
        if (NeedsEscape(c)) {
            escaped += kControllerEscape;
        }
        escaped += c;
    }
    return escaped;
}

GpibControllerLine::GpibControllerLine(int fd, std::chrono::milliseconds budget, int address)
    : fd_(fd), budget_(budget), address_(address) {}

GpibControllerLine::~GpibControllerLine() {
    close(fd_);
}

LinkResult GpibControllerLine::Command(std::string_view text) {
    return Write("++" + std::string(text) + '\n');
}

LinkResult GpibControllerLine::Data(std::string_view bytes) {
    return bytes.empty() ? LinkResult::Ok : Write(EscapeControllerData(bytes) + '\n');
}

LinkResult GpibControllerLine::Address(int address) {
    if (address == address_) {
        return LinkResult::Ok;
    }
    address_ = address;
    return Command("addr " + std::to_string(address));
}

DeviceReply GpibControllerLine::Read(std::span<char> room, size_t& stored) {
    stored = 0;
    if (DropWaitingBytes() == LinkResult::Lost || Command("read 13") == LinkResult::Lost) {
        return DeviceReply::Missing;
    }
    const auto deadline = steady_clock::now() + 2 * budget_;
    size_t taken = 0;
    for (char c = 0; c != '\r'; ++taken) {
        if (Floods(taken) || ReadOne(c, deadline) == LinkResult::Lost) {
            return DeviceReply::Missing;
        }
        if (stored < room.size()) {
            room[stored++] = c;
        }
    }
    return DeviceReply::Complete;
}

// The version is a line of the controller's own, ending in a line feed; its text does not
// matter.
bool GpibControllerLine::Answers() {
    if (Command("ver") == LinkResult::Lost) {
        return false;
    }
    const auto deadline = steady_clock::now() + budget_;
    size_t taken = 0;
    for (char c = 0; c != '\n'; ++taken) {
        if (Floods(taken) || ReadOne(c, deadline) == LinkResult::Lost) {
            return false;
        }
    }
    return true;
}

LinkResult GpibControllerLine::Write(const std::string& bytes) {
    errno = 0;
    return Noted(WriteAll(fd_, bytes, steady_clock::now() + budget_));
}

LinkResult GpibControllerLine::ReadOne(char& c, steady_clock::time_point deadline) {
    errno = 0;
    return Noted(ReadByte(fd_, c, deadline));
}

LinkResult GpibControllerLine::Noted(LinkResult result) {
    reset_ = reset_ || ResetByPeer(result);
    return result;
}

// What the controller sent after the last reply was complete (a reply that came after its read
// had given up, a line of its own) would otherwise be taken for the next reply, and every reply
// after it would be the answer to the query before.
LinkResult GpibControllerLine::DropWaitingBytes() {
    errno = 0;
    return Noted(TakeWaitingBytes(fd_, dropped_, kMostStrayBytes, floods_));
}

// A line that keeps sending without the end of a line is ended by the number of its characters,
// which come however the deadline stands.
bool GpibControllerLine::Floods(size_t taken) {
    floods_ = floods_ || taken >= kLongestReply;
    return taken >= kLongestReply;
}

std::string GpibControllerLine::TakeDropped() {
    return std::exchange(dropped_, {});
}

OpenResult<GpibControllerLine> GpibControllerLineOpen(const std::string& device, int address,
                                                      std::chrono::milliseconds budget) {
    if (address < 0 || address > kHighestGpibAddress) {
        return Unavailable({"The counter's GPIB address is " + std::to_string(address) +
                            "; it must be 0 to 30 (QL785.CFG holds it plus 32 as the listen "
                            "address; --gpib-address N gives it as it is)."});
    }
    const OpenedLine opened = OpenLine(device, kGpibControllerPort);
    if (opened.fd < 0 && IsNetworkDevice(device)) {
        return Unavailable(
            {"Cannot connect to the GPIB controller " + device + ": " + OpenedLineError(opened)});
    }
    if (opened.fd < 0) {
        return Unavailable(
            {"Cannot open the GPIB controller " + device + ": " + OpenedLineError(opened),
             SerialPortsLine(ListSerialPorts(), "--gpib-controller")});
    }
    std::unique_ptr<GpibControllerLine> line(new GpibControllerLine(opened.fd, budget, address));
    if (SetUp(*line, address, budget) == LinkResult::Lost || !line->Answers()) {
        return Unavailable(
            {"The GPIB controller on " + device +
             " does not answer ++ver; is it a USB-GPIB controller, and plugged in?"});
    }
    return line;
}
