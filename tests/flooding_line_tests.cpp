// A peer that sends and sends without ever ending a line, on a pseudo-terminal and over TCP: the
// link, ql785 --probe and ql5con --probe each give it up as a line where the counter does not
// answer, within the reply time, and a stop signal ends a program talking to it.

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/transport/transport.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/spawn_program.h"

namespace {

constexpr int kPollMillis = 20;
constexpr int kGpibCard = 3;  // a GPIB link, which --gpib-controller takes over

// Sends 'x' as fast as the far end takes it on every descriptor it is handed, until it goes.
class Flood {
  public:
    ~Flood() {
        stop_ = true;
        for (std::thread& t : floods_) {
            t.join();
        }
    }

    void Onto(int fd) {
        floods_.emplace_back([this, fd] {
            const std::string bytes(512, 'x');
            while (!stop_) {
                pollfd ready{fd, POLLOUT, 0};
                if (poll(&ready, 1, kPollMillis) == 1 &&
                    (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                    return;
                }
                if (ready.revents & POLLOUT) {
                    if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0 &&
                        errno == ENOTSOCK) {
                        [[maybe_unused]] const ssize_t written =
                            write(fd, bytes.data(), bytes.size());
                    }
                }
            }
        });
    }

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> floods_;
};

// A pseudo-terminal whose far end floods; the test keeps the program's end open too, so the
// flood never meets a hung-up line.
class FloodingTerminal {
  public:
    FloodingTerminal() {
        // Raw from the start: an echo of the flood would look like the program talking.
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&master_, &slave_, nullptr, &raw, nullptr) == 0) {
            path_ = ttyname(slave_);
            fcntl(master_, F_SETFD, FD_CLOEXEC);
            fcntl(slave_, F_SETFD, FD_CLOEXEC);
            fcntl(master_, F_SETFL, O_NONBLOCK);
            flood_->Onto(master_);
        }
    }
    ~FloodingTerminal() {
        flood_.reset();
        close(master_);
        close(slave_);
    }
    FloodingTerminal(const FloodingTerminal&) = delete;
    FloodingTerminal& operator=(const FloodingTerminal&) = delete;
    const std::string& Device() const { return path_; }
    // Whether the program has sent anything onto the line yet.
    bool Heard() const {
        pollfd ready{master_, POLLIN, 0};
        return poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0;
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::unique_ptr<Flood> flood_ = std::make_unique<Flood>();
};

// A TCP server on loopback that floods every connection it takes.
class FloodingServer {
  public:
    FloodingServer() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(listener_, 8) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        device_ = "tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~FloodingServer() {
        stop_ = true;
        if (acceptor_.joinable()) {
            acceptor_.join();
        }
        flood_.reset();
        for (int fd : taken_) {
            close(fd);
        }
        close(listener_);
    }
    FloodingServer(const FloodingServer&) = delete;
    FloodingServer& operator=(const FloodingServer&) = delete;
    const std::string& Device() const { return device_; }

  private:
    void Accept() {
        while (!stop_) {
            pollfd ready{listener_, POLLIN, 0};
            if (poll(&ready, 1, kPollMillis) != 1) {
                continue;
            }
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                taken_.push_back(fd);
                flood_->Onto(fd);
            }
        }
    }

    int listener_ = -1;
    std::string device_;
    std::atomic<bool> stop_{false};
    std::vector<int> taken_;
    std::unique_ptr<Flood> flood_ = std::make_unique<Flood>();
    std::thread acceptor_;
};

struct BoundedRun {
    bool ended = false;  // by itself or by the signal, before the test gave up on it
    int status = -1;
    std::string output;  // standard output and error
};

// Runs `words` in `dir` with the output in a file; sends `signal` (unless 0) once `talking` says
// so, and kills it should it still run after a bound far beyond any reply time.
BoundedRun RunBounded(const ScratchDir& dir, const std::vector<std::string>& words, int signal = 0,
                      const std::function<bool()>& talking = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());
    posix_spawn_file_actions_addopen(&actions, 1, dir.PathOf("output.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const pid_t pid = SpawnProgram(words, actions);
    posix_spawn_file_actions_destroy(&actions);
    BoundedRun run;
    if (pid < 0) {
        ADD_FAILURE() << "cannot start " << words[0];
        return run;
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int raw = 0;
    bool signalled = signal == 0;
    while (waitpid(pid, &raw, WNOHANG) == 0) {
        if (!signalled && talking()) {
            kill(pid, signal);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() > giveUp) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            run.output = dir.Read("output.txt");
            return run;
        }
        poll(nullptr, 0, kPollMillis);
    }
    run.ended = true;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.output = dir.Read("output.txt");
    return run;
}

const std::string kCheck =
    "check the cable, that the counter is switched on, and that it is set to 19200 baud 8N2.";

struct FloodCase {
    const char* name;
    std::vector<std::string> words;  // "DEVICE" stands for the flooding line
    int configKind;                  // 0: no configuration file
    int status;
    std::string output;  // "DEVICE" stands for the line
};

std::string WithDevice(std::string text, const std::string& device) {
    for (size_t at; (at = text.find("DEVICE")) != std::string::npos;) {
        text.replace(at, 6, device);
    }
    return text;
}

#if defined(QL785_BINARY) && defined(QL5CON_BINARY)

const std::vector<FloodCase>& FloodCases() {
    static const std::vector<FloodCase> cases{
        {"ql785 --probe",
         {QL785_BINARY, "--probe", "DEVICE"},
         0,
         1,
         "DEVICE: the QL530 does not answer: " + std::string(kLineFloods) + "; " + kCheck + "\n"},
        {"ql5con --probe",
         {QL5CON_BINARY, "--probe", "DEVICE"},
         0,
         1,
         "DEVICE: the QL530 does not answer: " + std::string(kLineFloods) + "; " + kCheck + "\n"},
        {"the serial link",
         {QL785_BINARY, "--headless", "--keys", "keys.txt", "--real-time", "--serial-port",
          "DEVICE"},
         1,
         6,
         "The QL530 does not answer on DEVICE: " + std::string(kLineFloods) + ".\n"},
        {"the GPIB controller's line",
         {QL785_BINARY, "--headless", "--keys", "keys.txt", "--real-time", "--gpib-controller",
          "DEVICE"},
         kGpibCard,
         6,
         "The GPIB controller on DEVICE does not answer ++ver; is it a USB-GPIB controller, and "
         "plugged in?\n"},
    };
    return cases;
}

void ExpectGivenUp(const FloodCase& c, const std::string& device) {
    SCOPED_TRACE(std::string(c.name) + " on " + device);
    ScratchDir dir("flooding-line");
    if (c.configKind == kGpibCard) {
        dir.WriteGpibConfig(kGpibCard, 8);
    } else if (c.configKind != 0) {
        dir.WriteConfig(c.configKind);
    }
    if (c.configKind != 0) {
        dir.Write("keys.txt", "F7\nF1\n");
    }
    std::vector<std::string> words;
    for (const std::string& word : c.words) {
        words.push_back(WithDevice(word, device));
    }
    const BoundedRun run = RunBounded(dir, words);
    ASSERT_TRUE(run.ended) << "still running: " << run.output;
    EXPECT_EQ(run.status, c.status) << run.output;
    if (std::string(c.name) == "ql5con --probe") {
        EXPECT_NE(run.output.find(WithDevice(c.output, device)), std::string::npos) << run.output;
    } else {
        EXPECT_EQ(run.output, WithDevice(c.output, device));
    }
}

TEST(FloodingLine, OnATerminalTheLinkAndBothProbesGiveItUpAsNotAnswering) {
    for (const FloodCase& c : FloodCases()) {
        FloodingTerminal line;
        ASSERT_FALSE(line.Device().empty());
        ExpectGivenUp(c, line.Device());
    }
}

TEST(FloodingLine, OverTcpTheLinkAndBothProbesGiveItUpAsNotAnswering) {
    for (const FloodCase& c : FloodCases()) {
        FloodingServer server;
        ASSERT_FALSE(server.Device().empty());
        ExpectGivenUp(c, server.Device());
    }
}

// The signal comes once the program has begun to talk to the line; it ends either by the signal,
// as a quit, or by giving the line up, but it ends.
TEST(FloodingLine, AStopSignalEndsAProgramTalkingToIt) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        FloodingTerminal line;
        ScratchDir dir("flooding-signal");
        dir.WriteConfig(1);
        dir.Write("keys.txt", "F7\nF1\n");
        const BoundedRun run = RunBounded(dir,
                                          {QL785_BINARY, "--headless", "--keys", "keys.txt",
                                           "--real-time", "--serial-port", line.Device()},
                                          signal, [&line] { return line.Heard(); });
        ASSERT_TRUE(run.ended) << "still running: " << run.output;
        EXPECT_TRUE(run.status == 0 || run.status == 6) << run.status << ": " << run.output;
    }
}

#endif

}  // namespace
