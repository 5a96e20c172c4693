#include "link/probe/probe.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <future>
#include <optional>
#include <ostream>

#include "link/probe/device_holders.h"
#include "link/transport/gpib_controller_line.h"
#include "link/transport/network_line.h"
#include "link/transport/serial_line.h"

using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

// The counting mode: every counter answers it, and asking changes nothing.
constexpr char kHarmlessQuery[] = "CM\r";
constexpr char kCheckAdvice[] =
    "check the cable, that the counter is switched on, and that it is set to 19200 baud 8N2";

// A descriptor closed however the probe of it ends; what is still unsent is dropped, so that the
// close never waits for a line that does not move.
class LineHandle {
  public:
    explicit LineHandle(int fd) : fd_(fd) {}
    ~LineHandle() {
        if (fd_ >= 0) {
            tcflush(fd_, TCIOFLUSH);
            close(fd_);
        }
    }
    LineHandle(const LineHandle&) = delete;
    LineHandle& operator=(const LineHandle&) = delete;

  private:
    int fd_;
};

// What a line said to a question: a line of text, nothing in time, or characters without end.
struct Heard {
    std::optional<std::string> text;  // up to the end character, not kept
    bool floods = false;
};

// Bytes up to `end` (not kept) within `bound`, and within kLongestReply of them: a line that
// keeps sending is ended by their number, however the time stands.
Heard ReadUpTo(int fd, char end, milliseconds bound) {
    const auto deadline = steady_clock::now() + bound;
    std::string text;
    for (size_t taken = 0;; ++taken) {
        char c = 0;
        if (taken >= kLongestReply) {
            return {std::nullopt, true};
        }
        if (ReadByte(fd, c, deadline) != LinkResult::Ok) {
            return {};
        }
        if (c == end) {
            return {text};
        }
        if (c != '\n' && c != '\r' && text.size() < 64) {
            text += c;
        }
    }
}

bool IsNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string UserName() {
    const passwd* user = getpwuid(geteuid());
    return user ? user->pw_name : std::to_string(geteuid());
}

// Joining the device's group helps only when the group may read and write it; otherwise the
// device's own permissions are what to change.
std::string NoPermissionLine(const std::string& device) {
    const std::string user = UserName();
    struct stat status {};
    if (stat(device.c_str(), &status) != 0) {
        return device + ": you (" + user + ") may not open it.";
    }
    const group* owner = getgrgid(status.st_gid);
    const std::string group = owner ? owner->gr_name : std::to_string(status.st_gid);
    if ((status.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) {
        return device + ": you (" + user + ") may not open it, nor may its group " + group +
               "; give the group read and write (sudo chmod g+rw " + device +
               ", or a udev rule that sets MODE=\"0660\") and join it: sudo usermod -aG " + group +
               " " + user;
    }
    return device + ": you (" + user + ") may not open it; it belongs to the group " + group +
           ". Join the group with: sudo usermod -aG " + group + " " + user + " (then log in again)";
}

std::string CannotOpenLine(const std::string& device, const OpenedLine& line) {
    if (line.error == EACCES || line.error == EPERM) {
        return NoPermissionLine(device);
    }
    if (line.error == ECONNREFUSED) {
        return device +
               ": the connection is refused; check the address and port, and that the server "
               "is switched on.";
    }
    if (line.error == ENOENT) {
        return device + ": there is no such device; plug the adapter in or name another device.";
    }
    return device + ": cannot be opened: " + OpenedLineError(line) + ".";
}

std::string HeldLine(const std::string& device, const std::vector<DeviceHolder>& holders) {
    std::string who;
    for (const DeviceHolder& holder : holders) {
        who += (who.empty() ? "" : ", ") + std::to_string(holder.pid) + " (" + holder.name + ")";
    }
    return device + ": in use by process " + who +
           "; end that program, then probe again (nothing was sent).";
}

// On a network line the server sets the baud rate, not the probe.
ProbeResult SerialCounterFound(const std::string& device) {
    const char* answers =
        IsNetworkDevice(device) ? ": the QL530 answers." : ": the QL530 answers at 19200 baud 8N2.";
    return {ProbeFound::SerialCounter, device, 0,
            device + answers + " Use: ql785 --serial-port " + device};
}

enum class DirectAnswer { Counter, Nothing, Floods };

// The counter's query, and whether a number came back.
DirectAnswer AskDirectly(int fd, milliseconds bound) {
    if (WriteAll(fd, kHarmlessQuery, steady_clock::now() + bound) != LinkResult::Ok) {
        return DirectAnswer::Nothing;
    }
    const Heard reply = ReadUpTo(fd, '\r', bound);
    if (reply.floods) {
        return DirectAnswer::Floods;
    }
    return reply.text && IsNumber(*reply.text) ? DirectAnswer::Counter : DirectAnswer::Nothing;
}

struct ControllerFound {
    std::string version;
    // The address it was set to before: a counter there may hold the start of the direct
    // query, which the controller passed on without its carriage return.
    std::optional<int> lastAddress;
};

std::optional<int> AddressIn(const std::optional<std::string>& reply) {
    int address = -1;
    if (!reply ||
        std::from_chars(reply->data(), reply->data() + reply->size(), address).ec != std::errc()) {
        return std::nullopt;
    }
    return address;
}

// The controller's version line and its address, on a line where no counter answered.
std::optional<ControllerFound> FindController(const std::string& device, milliseconds bound) {
    const OpenedLine opened = OpenLine(device, kGpibControllerPort);
    const LineHandle line(opened.fd);
    if (opened.fd < 0 ||
        WriteAll(opened.fd, "++ver\n", steady_clock::now() + bound) != LinkResult::Ok) {
        return std::nullopt;
    }
    const Heard version = ReadUpTo(opened.fd, '\n', bound);
    if (!version.text) {
        return std::nullopt;
    }
    ControllerFound found{*version.text, std::nullopt};
    if (WriteAll(opened.fd, "++addr\n", steady_clock::now() + bound) == LinkResult::Ok) {
        found.lastAddress = AddressIn(ReadUpTo(opened.fd, '\n', bound).text);
    }
    return found;
}

bool AnswersAt(GpibControllerLine& line, int address) {
    std::array<char, 64> reply{};
    size_t stored = 0;
    return line.Address(address) == LinkResult::Ok && line.Data(kHarmlessQuery) == LinkResult::Ok &&
           line.Read(reply, stored) == DeviceReply::Complete &&
           IsNumber(std::string_view(reply.data(), stored - 1));
}

// The first bus address where a device answers the counter's query; at the controller's last
// address a second time, after the first query has completed what the counter held.
std::optional<int> CounterBehindController(const std::string& device,
                                           const ControllerFound& controller,
                                           const ProbeBounds& bounds) {
    OpenResult<GpibControllerLine> line = GpibControllerLineOpen(device, 0, bounds.controllerRead);
    if (!line.opened) {
        return std::nullopt;
    }
    for (int address = 0; address <= kHighestGpibAddress; ++address) {
        if (AnswersAt(*line.opened, address) ||
            (address == controller.lastAddress && AnswersAt(*line.opened, address))) {
            return address;
        }
    }
    return std::nullopt;
}

ProbeResult ThroughController(const std::string& device, const ControllerFound& found,
                              const ProbeBounds& bounds) {
    const std::string controller = device + ": a \"++\" GPIB controller (" + found.version + ")";
    const std::optional<int> address = CounterBehindController(device, found, bounds);
    if (!address) {
        return {ProbeFound::Nothing, device, 0,
                controller +
                    ", but no counter answers at GPIB addresses 0 to 30; connect the counter's "
                    "GPIB port to it and switch the counter on."};
    }
    const std::string number = std::to_string(*address);
    return {ProbeFound::ControllerCounter, device, *address,
            controller + " with the QL530 at GPIB address " + number +
                ". Use: ql785 --gpib-controller " + device + " --gpib-address " + number};
}

// A network address with its port, so that the command line printed names it: "tcp:HOST" is
// probed at the controllers' port, which the serial link would not assume.
std::string WithPort(const std::string& device) {
    if (IsNetworkDevice(device) && !ParseNetworkDevice(device) &&
        ParseNetworkDevice(device, kGpibControllerPort)) {
        return device + ":" + std::to_string(kGpibControllerPort);
    }
    return device;
}

}  // namespace

ProbeResult ProbeDevice(const std::string& named, const ProbeBounds& bounds) {
    const std::string device = WithPort(named);
    if (!IsNetworkDevice(device)) {
        if (const std::vector<DeviceHolder> holders = DeviceHolders(device); !holders.empty()) {
            return {ProbeFound::Nothing, device, 0, HeldLine(device, holders)};
        }
    }
    {
        const OpenedLine opened = OpenLine(device, kGpibControllerPort);
        const LineHandle line(opened.fd);
        if (opened.fd < 0) {
            return {ProbeFound::Nothing, device, 0, CannotOpenLine(device, opened)};
        }
        const DirectAnswer answer = AskDirectly(opened.fd, bounds.reply);
        if (answer == DirectAnswer::Counter) {
            return SerialCounterFound(device);
        }
        // No controller floods its line either: asking one would only take longer.
        if (answer == DirectAnswer::Floods) {
            return {
                ProbeFound::Nothing, device, 0,
                device + ": the QL530 does not answer: " + kLineFloods + "; " + kCheckAdvice + "."};
        }
    }
    if (const std::optional<ControllerFound> controller = FindController(device, bounds.reply)) {
        return ThroughController(device, *controller, bounds);
    }
    return {ProbeFound::Nothing, device, 0,
            device +
                ": nothing answers, neither the QL530 at 19200 baud 8N2 nor a \"++\" GPIB "
                "controller; " +
                kCheckAdvice + "."};
}

std::vector<ProbeResult> ProbeDevices(const std::vector<std::string>& devices,
                                      const ProbeBounds& bounds) {
    std::vector<std::future<ProbeResult>> probes;
    for (const std::string& device : devices) {
        probes.push_back(std::async(std::launch::async,
                                    [device, bounds] { return ProbeDevice(device, bounds); }));
    }
    std::vector<ProbeResult> results;
    for (std::future<ProbeResult>& probe : probes) {
        results.push_back(probe.get());
    }
    return results;
}

std::vector<std::string> DevicesToProbe(const std::vector<std::string>& named,
                                        const SerialPortRoots& roots) {
    if (!named.empty()) {
        // Two probes of one device at once would each take the other's answers.
        std::vector<std::string> devices;
        for (const std::string& device : named) {
            if (std::find(devices.begin(), devices.end(), device) == devices.end()) {
                devices.push_back(device);
            }
        }
        return devices;
    }
    std::vector<std::string> devices;
    for (const SerialPortInfo& port : ListSerialPorts(roots)) {
        devices.push_back(port.stableName.empty() ? port.device : port.stableName);
    }
    return devices;
}

std::string NoSerialDeviceLine() {
    return "No serial device was found: plug the counter's cable or its USB adapter in, or name "
           "the device: ql785 --probe DEVICE";
}

bool ProbeAndReport(const std::vector<std::string>& named, std::ostream& out,
                    const ProbeBounds& bounds) {
    const std::vector<std::string> devices = DevicesToProbe(named);
    if (devices.empty()) {
        out << NoSerialDeviceLine() << '\n';
        return false;
    }
    bool found = false;
    for (const ProbeResult& result : ProbeDevices(devices, bounds)) {
        out << result.line << '\n';
        found = found || result.found != ProbeFound::Nothing;
    }
    return found;
}
