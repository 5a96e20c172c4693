// The time from starting a program to its window's first picture on the X server in DISPLAY:
// ql785 in demonstration mode (its title screen) beside a bare SDL program that opens the same
// window and fills it with one colour (ql785_bare_window), one after the other in each round, the
// first alternating.
//
// A start is timed from just before the fork to the moment the X server holds pixels in the
// program's window that are not black: every top-level window made meanwhile is watched with the
// X damage extension and read back whole after each change. Prints "name value" lines for
// scripts/bench.sh: each round's times, then ql785's time over the bare program's (its
// difference), smallest and median, and each program's median time.
//
//   ql785_first_picture --bin DIR [--rounds N]

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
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
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 20;
constexpr auto kPictureTimeout = std::chrono::seconds(20);

bool requestFailed = false;

int NoteXError(Display*, XErrorEvent*) {
    requestFailed = true;
    return 0;
}

// A process of the benchmark's own in `directory`, its output to `output`, ended (SIGTERM, then
// reaped) when the object goes.
class Child {
  public:
    Child(std::vector<std::string> words, const fs::path& directory, const fs::path& output) {
        std::vector<char*> argv;
        for (std::string& w : words) {
            argv.push_back(w.data());
        }
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0 ||
                chdir(directory.c_str()) != 0) {
                _exit(127);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

  private:
    pid_t pid_ = -1;
};

class Scratch {
  public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "ql785-first-picture-XXXXXX").string();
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

// Demonstration mode, colour display.
void WriteConfig(const fs::path& directory) {
    std::ofstream out(directory / "QL785.CFG", std::ios::binary);
    out << "    4    0    0    0C\r\n"
        << "49152  696    0    0\r\n"
        << "    0   15   10   11   14   12    8    4   15\r\n";
}

// Whether the window holds a pixel that is not black; false when it cannot be read.
bool ShowsAPicture(Display* display, Window window) {
    XWindowAttributes attributes;
    requestFailed = false;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || requestFailed ||
        attributes.map_state != IsViewable) {
        return false;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr || requestFailed) {
        return false;
    }
    bool lit = false;
    for (int y = 0; y < image->height && !lit; ++y) {
        for (int x = 0; x < image->width && !lit; ++x) {
            lit = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
        }
    }
    XDestroyImage(image);
    return lit;
}

// Starts `words` and waits for the first picture in a window it makes; milliseconds from the
// start, or nothing (the error says why).
std::optional<double> FirstPicture(Display* display, int damageEvent,
                                   std::vector<std::string> words, std::string& error) {
    const Scratch scratch;
    if (scratch.Path().empty()) {
        error = "no scratch directory";
        return std::nullopt;
    }
    WriteConfig(scratch.Path());
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);
    const auto start = Clock::now();
    const Child child(std::move(words), scratch.Path(), scratch.Path() / "output.txt");
    std::vector<Damage> damages;
    std::optional<double> shown;
    const auto deadline = start + kPictureTimeout;
    while (!shown && Clock::now() < deadline) {
        if (XPending(display) == 0) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 10);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        Window changed = 0;
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            changed = event.xcreatewindow.window;
            damages.push_back(XDamageCreate(display, changed, XDamageReportNonEmpty));
        } else if (event.type == MapNotify) {
            changed = event.xmap.window;
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            XDamageSubtract(display, notify.damage, None, None);
            changed = notify.drawable;
        }
        if (changed != 0 && ShowsAPicture(display, changed)) {
            shown = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }
    for (Damage damage : damages) {
        XDamageDestroy(display, damage);
    }
    XSelectInput(display, root, NoEventMask);
    XSync(display, True);
    if (!shown) {
        std::ifstream in(scratch.Path() / "output.txt");
        error = "no picture within 20 s: " + std::string(std::istreambuf_iterator<char>(in), {});
    }
    return shown;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Options {
    fs::path bin;
    int rounds = kRounds;
};

std::optional<Options> ParseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--bin") {
            options.bin = fs::absolute(argv[i + 1]);
        } else if (name == "--rounds") {
            options.rounds = std::atoi(argv[i + 1]);
        } else {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0 || options.bin.empty() || options.rounds < 1) {
        return std::nullopt;
    }
    return options;
}

int Run(const Options& options) {
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display.get(), &damageEvent, &damageError)) {
        std::fprintf(stderr, "no X display with the damage extension\n");
        return 1;
    }
    XSetErrorHandler(NoteXError);
    const std::vector<std::string> programs[2] = {
        {(options.bin / "ql785").string()},
        {(options.bin / "ql785_bare_window").string()},
    };
    std::vector<double> differences, program, bare;
    for (int round = 1; round <= options.rounds; ++round) {
        double times[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const int which = (round + i) % 2;  // 0 ql785, 1 the bare program; the first alternates
            std::string error;
            const std::optional<double> shown =
                FirstPicture(display.get(), damageEvent, programs[which], error);
            if (!shown) {
                std::fprintf(stderr, "%s, round %d: %s\n", programs[which][0].c_str(), round,
                             error.c_str());
                return 1;
            }
            times[which] = *shown;
        }
        differences.push_back(times[0] - times[1]);
        program.push_back(times[0]);
        bare.push_back(times[1]);
        std::printf("round_%d ql785_ms %.2f bare_ms %.2f difference_ms %.2f\n", round, times[0],
                    times[1], differences.back());
        std::fflush(stdout);
    }
    std::printf("rounds %d\ndifference_min_ms %.2f\ndifference_median_ms %.2f\n", options.rounds,
                *std::min_element(differences.begin(), differences.end()), Median(differences));
    std::printf("ql785_min_ms %.2f\nql785_median_ms %.2f\nbare_min_ms %.2f\nbare_median_ms %.2f\n",
                *std::min_element(program.begin(), program.end()), Median(program),
                *std::min_element(bare.begin(), bare.end()), Median(bare));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseArguments(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: ql785_first_picture --bin DIR [--rounds N]\n");
        return 2;
    }
    return Run(*options);
}
