// The user's devices for the serial ports of QL785.CFG: where they are kept, how they are read
// and written, that ql785 takes them where --serial-port names none, and ql5con --find-port.

#include "config/serial_port_devices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "config/ql5con/find_port.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace {

// Checks how the devices remembered for two serial ports are located, parsed, stored and put to
// use. The path cases pass the environment values in as arguments, while the read and remember
// cases work on files in scratch directories. The program case points XDG_CONFIG_HOME at its
// scratch directory, writes the device file there and judges the choice by the program's output.
// The port search gets a callback in place of a user, which records what it is asked.
struct PathCase {
    const char* configHome;
    const char* home;
    std::optional<std::string> path;
};

TEST(SerialPortDevices, AreKeptInTheXdgConfigurationDirectory) {
    // An empty or relative configHome counts as unset, so "relative/cfg" with home "/home/u" falls
    // back to /home/u/.config. Without an absolute home to fall back on there is no path at all.
    const PathCase cases[] = {
        {"/cfg", "/home/u", "/cfg/ql785/serial-ports"},
        {nullptr, "/home/u", "/home/u/.config/ql785/serial-ports"},
        {"", "/home/u", "/home/u/.config/ql785/serial-ports"},
        {"relative/cfg", "/home/u", "/home/u/.config/ql785/serial-ports"},
        {nullptr, nullptr, std::nullopt},
        {nullptr, "relative", std::nullopt},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(SerialPortDevicesPath(c.configHome, c.home), c.path)
            << (c.configHome ? c.configHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

struct ReadCase {
    const char* name;
    std::string text;
    // Compared only in rows without an error; nullopt means the text leaves that port without a
    // device.
    std::optional<std::string> port1, port2;
    std::string error;  // the start of the message; empty: read
};

TEST(SerialPortDevices, ReadTheirLinesAndRefuseOthersNamingTheLine) {
    ScratchDir dir("serial-port-devices-read");
    const ReadCase cases[] = {
        {"both", "port1 = /dev/ttyUSB0\nport2=/dev/serial/by-id/usb-x\n", "/dev/ttyUSB0",
         "/dev/serial/by-id/usb-x", ""},
        {"comments and blanks", "# mine\n\n  port2 =  /dev/ttyACM0  \r\n", std::nullopt,
         "/dev/ttyACM0", ""},
        {"the last line counts", "port1 = /dev/a\nport1 = /dev/b", "/dev/b", std::nullopt, ""},
        {"empty", "", std::nullopt, std::nullopt, ""},
        {"another name", "port1 = /dev/a\nport3 = /dev/c\n", std::nullopt, std::nullopt,
         "line 2: not \"port1 = DEVICE\""},
        {"no device", "port1 =\n", std::nullopt, std::nullopt, "line 1: not"},
        {"no equals sign", "port1 /dev/a\n", std::nullopt, std::nullopt, "line 1: not"},
    };
    for (const ReadCase& c : cases) {
        dir.Write("serial-ports", c.text);
        const auto read = ReadSerialPortDevices(dir.PathOf("serial-ports"));
        if (!c.error.empty()) {
            // The result holds either a message or the devices, and get_if gives null for the one
            // it does not hold, so the assertion must come before the pointer is used.
            const auto* message = std::get_if<std::string>(&read);
            ASSERT_NE(message, nullptr) << c.name;
            EXPECT_TRUE(message->starts_with(dir.PathOf("serial-ports") + " " + c.error))
                << c.name << ": " << *message;
            continue;
        }
        const auto* devices = std::get_if<SerialPortDevices>(&read);
        // The std::get in the failure text would throw after a good read, but streamed operands
        // are evaluated only when the assertion fails.
        ASSERT_NE(devices, nullptr) << c.name << ": " << std::get<std::string>(read);
        EXPECT_EQ(devices->ports[0], c.port1) << c.name;
        EXPECT_EQ(devices->ports[1], c.port2) << c.name;
    }
}

TEST(SerialPortDevices, NoFileIsNoDevicesAndADirectoryIsRefused) {
    ScratchDir dir("serial-port-devices-none");
    const auto none = ReadSerialPortDevices(dir.PathOf("missing"));
    ASSERT_TRUE(std::holds_alternative<SerialPortDevices>(none));
    EXPECT_FALSE(std::get<SerialPortDevices>(none).ports[0]);
    std::filesystem::create_directory(dir.Path() / "a-directory");
    EXPECT_TRUE(
        std::holds_alternative<std::string>(ReadSerialPortDevices(dir.PathOf("a-directory"))));
}

TEST(SerialPortDevices, RememberingOnePortMakesTheDirectoryAndKeepsTheOther) {
    ScratchDir dir("serial-port-devices-remember");
    const std::string path = dir.PathOf("config/ql785/serial-ports");
    // Neither config nor ql785 exists yet, so this first call has to make both levels. An empty
    // optional means success.
    EXPECT_EQ(RememberSerialPortDevice(path, 2, "/dev/ttyS7"), std::nullopt);
    EXPECT_EQ(RememberSerialPortDevice(path, 1, "/dev/pts/3"), std::nullopt);
    EXPECT_EQ(RememberSerialPortDevice(path, 1, "/dev/ttyUSB1"), std::nullopt);
    const auto read = ReadSerialPortDevices(path);
    ASSERT_TRUE(std::holds_alternative<SerialPortDevices>(read));
    // Ports are numbered from 1 when remembered but from 0 in the array, so port 2 is ports[1].
    EXPECT_EQ(std::get<SerialPortDevices>(read).ports[0], "/dev/ttyUSB1");
    EXPECT_EQ(std::get<SerialPortDevices>(read).ports[1], "/dev/ttyS7");
    // A file it cannot read is not replaced.
    dir.Write("bad", "port9 = x\n");
    EXPECT_TRUE(RememberSerialPortDevice(dir.PathOf("bad"), 1, "/dev/a").has_value());
    EXPECT_EQ(dir.Read("bad"), "port9 = x\n");
}

// Sets XDG_CONFIG_HOME for one test and puts the old value back.
class ConfigHome {
  public:
    explicit ConfigHome(const std::filesystem::path& dir) {
        // The value is copied before setenv runs, because the pointer from getenv may not outlive
        // a change to the variable.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            old_ = old;
        }
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    ~ConfigHome() {
        // A variable that was unset is removed again; setting it to an empty string would leave a
        // different environment.
        if (old_) {
            setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }

  private:
    std::optional<std::string> old_;
};

struct TakenCase {
    int linkKind;
    const char* extra;
    const char* device;  // the device the program says it cannot open
};

TEST(SerialPortDevices, Ql785TakesThePortsDeviceWhereNoSerialPortIsGiven) {
    ScratchDir dir("serial-port-devices-program");
    // Declared after dir, so it is destroyed first and the variable is restored before the
    // directory object goes.
    ConfigHome home(dir.Path());
    std::filesystem::create_directory(dir.Path() / "ql785");
    // Neither adapter is ever created, so opening must fail, and the error then tells which device
    // was picked.
    dir.Write("ql785/serial-ports", "port1 = " + dir.PathOf("adapter-one") +
                                        "\nport2 = " + dir.PathOf("adapter-two") + "\n");
    // Link kind 1 takes port1 and kind 6 takes port2. In the last row the file names a device too,
    // and the command line wins.
    const TakenCase cases[] = {
        {1, "", "adapter-one"},
        {6, "", "adapter-two"},
        {1, "--serial-port given-one", "given-one"},
    };
    for (const TakenCase& c : cases) {
        dir.WriteConfig(c.linkKind);
        const ProgramRun run = RunProgram(dir, "wait 1\n", c.extra);
        EXPECT_EQ(run.status, 6) << c.device << ": " << run.output;
        EXPECT_NE(
            run.output.find("Cannot open the serial port " +
                            (std::string(c.device).starts_with("given") ? std::string(c.device)
                                                                        : dir.PathOf(c.device))),
            std::string::npos)
            << run.output;
    }
    dir.Write("ql785/serial-ports", "port1 /dev/ttyUSB0\n");
    const ProgramRun malformed = RunProgram(dir, "wait 1\n");
    // A malformed file ends the run with status 3, distinct from the 6 of a device that cannot be
    // opened.
    EXPECT_EQ(malformed.status, 3);
    EXPECT_NE(malformed.output.find("serial-ports line 1: not \"port1 = DEVICE\""),
              std::string::npos)
        << malformed.output;
}

// --find-port with its question answered by the test: nothing found asks nothing but says so,
// and a device that is left is not kept.
TEST(FindPort, SaysWhatTheSearchFoundAndKeepsNothingUnlessTaken) {
    ScratchDir dir("find-port");
    std::vector<std::string> asked;
    const ql5con::AskUser ask = [&](const std::string&, const std::string& text,
                                    const std::vector<std::string>& choices) {
        asked.push_back(text);
        // Picks the last choice offered, which the kPortNotTaken result below shows to be the one
        // that leaves the port.
        return std::optional<size_t>(choices.size() - 1);
    };
    std::ostringstream out;
    const std::string path = dir.PathOf("ql785/serial-ports");
    EXPECT_EQ(ql5con::FindPort(1, {dir.PathOf("no-such-adapter")}, path, ask, out),
              ql5con::kPortNotTaken);
    // Even an empty search calls ask once, since its text carries the findings; the assertion also
    // guards asked[0].
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].starts_with("The QL530 answers on no serial port of this computer"))
        << asked[0];
    EXPECT_NE(asked[0].find("no-such-adapter: there is no such device"), std::string::npos)
        << asked[0];
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
