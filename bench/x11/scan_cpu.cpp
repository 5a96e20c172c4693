// The processor time of a 2000-point serial scan in the shipped programs: ql785 in its window on
// the X server in DISPLAY, the keys typed through XTest, beside ql785 --headless --real-time
// with the same keys in its key script. Each scan runs against a ql530-sim of its own with
// --wire-timing, its counter set up to finish points long before the wire has carried their
// queries (counter A on the 10 MHz clock through an always open gate, T preset 10^4, dwell 0).
// The rounds run the two programs one after the other, starting with the other one each round.
//
// A scan is measured from the counter being told to start ("NE0;CS" in the simulator's line
// log) to the reply to the last point's last query ("QB2000"): the processor time of all the
// program's threads (its CPU clock) and of the X server's over the same stretch, and the elapsed
// time. What the window costs is the program's time and the X server's together: the server
// draws what the window sends it. Prints "name value" lines for scripts/bench.sh: each round's
// figures, then the window's time over the headless program's, the X server's counted with both,
// smallest and median, then the same without the X server, and each one's median time.
//
//   ql785_scan_cpu --bin DIR --x-server PID [--rounds N]

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/x11/x_window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr const char* kCounterSetup = "CI0,0;GM0,0;CP2,1E4;DT0;NP2000";
constexpr const char* kScanStart = "< NE0;CS";
constexpr const char* kLastQuery = "< QB2000";
constexpr auto kWindowTimeout = std::chrono::seconds(30);
constexpr auto kScanTimeout = std::chrono::seconds(300);
constexpr auto kLogPoll = std::chrono::milliseconds(2);
// The keys that start one scan: F1, one scan, Enter.
constexpr const char* kKeyScript = "F1\n\"1\"\nEnter\nwait 10000\n";
constexpr const char* kTypedKeys[] = {"F1", "1", "Return"};

enum class Program { Window, Headless };

// Processor seconds of all the threads of process `pid` so far, those that ended included.
std::optional<double> ProcessCpuSeconds(pid_t pid) {
    clockid_t clock;
    timespec time{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &time) != 0) {
        return std::nullopt;
    }
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// A process of the benchmark's own, ended (SIGTERM, then reaped) when the object goes.
class Child {
  public:
    // Starts `words` in `directory`, its standard output and error going to `output`, or its
    // standard output into a pipe that OutputLine reads when `output` is empty.
    Child(std::vector<std::string> words, const fs::path& directory, const fs::path& output) {
        int pipeEnds[2] = {-1, -1};
        if (output.empty() && pipe(pipeEnds) != 0) {
            return;
        }
        std::vector<char*> argv;
        for (std::string& w : words) {
            argv.push_back(w.data());
        }
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            const int out = output.empty()
                                ? pipeEnds[1]
                                : open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || dup2(out, STDOUT_FILENO) < 0 ||
                (!output.empty() && dup2(out, STDERR_FILENO) < 0) ||
                chdir(directory.c_str()) != 0) {
                _exit(127);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (pipeEnds[1] >= 0) {
            close(pipeEnds[1]);
            pipe_ = fdopen(pipeEnds[0], "r");
        }
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (pipe_ != nullptr) {
            std::fclose(pipe_);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return pid_; }

    // The next line of its standard output, without the line break.
    std::string OutputLine() {
        char line[512];
        if (pipe_ == nullptr || std::fgets(line, sizeof line, pipe_) == nullptr) {
            return {};
        }
        std::string text = line;
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text;
    }

    std::optional<double> CpuSeconds() const { return ProcessCpuSeconds(pid_); }

  private:
    pid_t pid_ = -1;
    FILE* pipe_ = nullptr;
};

// The simulator's line log, read as it grows.
class LogWatch {
  public:
    explicit LogWatch(const fs::path& path) : path_(path) {}

    // Waits for a line that is `line`; false when the deadline passed first.
    bool WaitFor(const std::string& line, Clock::time_point deadline) {
        for (;;) {
            while (Next()) {
                if (line_ == line) {
                    return true;
                }
            }
            if (Clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(kLogPoll);
        }
    }

    // Waits for the next line sent to the host (a reply).
    bool WaitForReply(Clock::time_point deadline) {
        for (;;) {
            while (Next()) {
                if (line_.starts_with("> ")) {
                    return true;
                }
            }
            if (Clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(kLogPoll);
        }
    }

  private:
    // The next complete line, its time stamp taken off; false when none has come yet.
    bool Next() {
        if (!in_.is_open()) {
            in_.open(path_);
        }
        std::string text;
        if (!in_.is_open() || !std::getline(in_, text) || in_.eof()) {
            // A line still being written is read again whole next time.
            in_.clear();
            in_.seekg(-static_cast<std::streamoff>(text.size()), std::ios::cur);
            return false;
        }
        const size_t stamp = text.find_first_not_of(" 0123456789.");
        line_ = stamp == std::string::npos ? "" : text.substr(stamp);
        return true;
    }

    fs::path path_;
    std::ifstream in_;
    std::string line_;
};

struct ScanTime {
    double cpu = 0;      // seconds, the program's
    double xCpu = 0;     // seconds, the X server's over the same stretch
    double elapsed = 0;  // seconds
};

void WriteConfig(const fs::path& directory) {
    std::ofstream out(directory / "QL785.CFG", std::ios::binary);
    out << "    1    0    0    0C\r\n"
        << "49152  696    0    0\r\n"
        << "    0   15   10   11   14   12    8    4   15\r\n";
}

// Types the keys that start one scan into the window that has the keyboard's focus.
bool Type(Display* display) {
    for (const char* name : kTypedKeys) {
        const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(name));
        if (key == 0) {
            return false;
        }
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return true;
}

class Scratch {
  public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "ql785-scan-cpu-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~Scratch() {
        std::error_code ignored;
        if (!path_.empty()) {
            fs::remove_all(path_, ignored);
        }
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One scan by `program`; the error says what went wrong.
std::optional<ScanTime> Scan(Program program, const fs::path& bin, pid_t xServer, Display* display,
                             std::string& error) {
    const Scratch scratch;
    if (scratch.Path().empty()) {
        error = "no scratch directory";
        return std::nullopt;
    }
    WriteConfig(scratch.Path());
    const fs::path log = scratch.Path() / "line.log";
    Child sim({(bin / "ql530-sim").string(), "--wire-timing", "--seed", "785", "--setup",
               kCounterSetup, "--log", log.string()},
              scratch.Path(), {});
    const std::string device = sim.OutputLine();
    if (device.empty()) {
        error = "ql530-sim did not start";
        return std::nullopt;
    }
    std::vector<std::string> words{(bin / "ql785").string(), "--serial-port", device};
    if (program == Program::Headless) {
        std::ofstream(scratch.Path() / "keys.txt") << kKeyScript;
        words.insert(words.end(), {"--headless", "--real-time", "--keys", "keys.txt"});
    }
    const fs::path output = scratch.Path() / "output.txt";
    Child ql785(words, scratch.Path(), output);
    if (program == Program::Window) {
        if (!FindSettledWindow(display, "QL785", kWindowTimeout) || !Type(display)) {
            error = "the window did not show the main menu: " + Slurp(output);
            return std::nullopt;
        }
    }
    LogWatch line(log);
    const auto deadline = Clock::now() + kScanTimeout;
    if (!line.WaitFor(kScanStart, deadline)) {
        error = "the scan did not start: " + Slurp(output);
        return std::nullopt;
    }
    const auto start = Clock::now();
    const std::optional<double> cpuAtStart = ql785.CpuSeconds();
    const std::optional<double> xCpuAtStart = ProcessCpuSeconds(xServer);
    if (!line.WaitFor(kLastQuery, deadline) || !line.WaitForReply(deadline)) {
        error = "the scan did not end: " + Slurp(output);
        return std::nullopt;
    }
    const std::optional<double> cpuAtEnd = ql785.CpuSeconds();
    const std::optional<double> xCpuAtEnd = ProcessCpuSeconds(xServer);
    const auto end = Clock::now();
    if (!cpuAtStart || !cpuAtEnd || !xCpuAtStart || !xCpuAtEnd) {
        error = "the processor time of the program or of the X server could not be read";
        return std::nullopt;
    }
    return ScanTime{*cpuAtEnd - *cpuAtStart, *xCpuAtEnd - *xCpuAtStart,
                    std::chrono::duration<double>(end - start).count()};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Options {
    fs::path bin;
    pid_t xServer = 0;
    int rounds = kRounds;
};

std::optional<Options> ParseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--bin") {
            options.bin = argv[i + 1];
        } else if (name == "--x-server") {
            options.xServer = static_cast<pid_t>(std::atoi(argv[i + 1]));
        } else if (name == "--rounds") {
            options.rounds = std::atoi(argv[i + 1]);
        } else {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0 || options.bin.empty() || options.xServer <= 0 || options.rounds < 1) {
        return std::nullopt;
    }
    return options;
}

int Run(const Options& options) {
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    int event = 0, xError = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display.get(), &event, &xError, &major, &minor)) {
        std::fprintf(stderr, "no X display with the XTest extension\n");
        return 1;
    }
    std::vector<double> ratios, programRatios, windowCpu, headlessCpu, windowX, headlessX,
        windowElapsed, headlessElapsed;
    for (int round = 1; round <= options.rounds; ++round) {
        ScanTime times[2];
        for (int i = 0; i < 2; ++i) {
            const int which = (round + i) % 2;  // 0 the window, 1 headless; the first alternates
            std::string error;
            const std::optional<ScanTime> scan =
                Scan(which == 0 ? Program::Window : Program::Headless, options.bin, options.xServer,
                     display.get(), error);
            if (!scan) {
                std::fprintf(stderr, "%s scan, round %d: %s\n", which == 0 ? "window" : "headless",
                             round, error.c_str());
                return 1;
            }
            times[which] = *scan;
        }
        ratios.push_back((times[0].cpu + times[0].xCpu) / (times[1].cpu + times[1].xCpu));
        programRatios.push_back(times[0].cpu / times[1].cpu);
        windowCpu.push_back(times[0].cpu);
        headlessCpu.push_back(times[1].cpu);
        windowX.push_back(times[0].xCpu);
        headlessX.push_back(times[1].xCpu);
        windowElapsed.push_back(times[0].elapsed);
        headlessElapsed.push_back(times[1].elapsed);
        std::printf(
            "round_%d window_cpu_s %.4f headless_cpu_s %.4f ratio %.3f "
            "window_x_cpu_s %.4f headless_x_cpu_s %.4f program_ratio %.3f "
            "window_elapsed_s %.3f headless_elapsed_s %.3f\n",
            round, times[0].cpu, times[1].cpu, ratios.back(), times[0].xCpu, times[1].xCpu,
            programRatios.back(), times[0].elapsed, times[1].elapsed);
        std::fflush(stdout);
    }
    std::printf("rounds %d\nratio_min %.4f\nratio_median %.4f\n", options.rounds,
                *std::min_element(ratios.begin(), ratios.end()), Median(ratios));
    std::printf("program_ratio_min %.4f\nprogram_ratio_median %.4f\n",
                *std::min_element(programRatios.begin(), programRatios.end()),
                Median(programRatios));
    std::printf("window_cpu_median_s %.4f\nheadless_cpu_median_s %.4f\n", Median(windowCpu),
                Median(headlessCpu));
    std::printf("window_x_cpu_median_s %.4f\nheadless_x_cpu_median_s %.4f\n", Median(windowX),
                Median(headlessX));
    std::printf("window_elapsed_median_s %.3f\nheadless_elapsed_median_s %.3f\n",
                Median(windowElapsed), Median(headlessElapsed));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseArguments(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: ql785_scan_cpu --bin DIR --x-server PID [--rounds N]\n");
        return 2;
    }
    return Run(*options);
}
