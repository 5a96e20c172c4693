// The window host in a real window system: ql785 in its SDL window on an X server of the test's
// own (Xvfb, on a display it picks itself), keys typed through the X server with xdotool (the
// XTest extension), and the window's pixels read back with Xlib, compared with the headless
// program's screenshots of the same keys, scaled and letterboxed as the window shows them.
//
// The window is told to scale with its nearest pixel (SDL_RENDER_SCALE_QUALITY=nearest, which
// wins over the host's own choice of a smooth filter), so that every pixel of the window is the
// picture's pixel under its centre, exactly. The window redraws only what changed: a part left
// stale, or drawn at another place, shows as pixels that are not the picture's.
//
// Nothing here sleeps: the test waits for the X server's events (the window's damage, a change
// of its name) up to a deadline, and the tools it runs wait for what they were asked for.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/png_pixels.h"
#include "tests/support/program_run.h"
#include "tests/support/remote_run.h"
#include "tests/support/scratch_dir.h"

#ifdef QL785_X_GRAB
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Generous: the window program runs under the sanitizers too, on a loaded machine.
constexpr auto kDeadline = std::chrono::seconds(30);

// A child process, ended (SIGTERM, then reaped) when the object goes unless it ended already,
// and also when the test process itself dies first.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    // Starts `words` with `environment` in `directory`, its output going to `output`;
    // descriptors opened without close-on-exec stay open for it.
    bool Start(std::vector<std::string> words, std::vector<std::string> environment,
               const fs::path& directory, const fs::path& output) {
        std::vector<char*> argv;
        for (std::string& w : words) {
            argv.push_back(w.data());
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : environment) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Only calls that are safe after a fork, up to the exec.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (getppid() != parent || out < 0 || dup2(out, STDOUT_FILENO) < 0 ||
                dup2(out, STDERR_FILENO) < 0 || chdir(directory.c_str()) != 0) {
                _exit(127);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        return pid_ > 0;
    }

    pid_t Pid() const { return pid_; }

    // Waits for the end; the exit status, or -1 when it did not exit by itself.
    int Wait() {
        if (pid_ <= 0) {
            return -1;
        }
        int status = 0;
        const pid_t ended = waitpid(pid_, &status, 0);
        pid_ = -1;
        return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            Wait();
        }
    }

  private:
    pid_t pid_ = -1;
};

// Where a program of that name lies on the PATH; empty when nowhere.
fs::path OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return {};
}

// Why the test cannot run here, if it cannot.
std::optional<std::string> WhyNotHere() {
#ifndef QL785_X_GRAB
    return "built without Xlib and the X damage extension (libx11-dev, libxdamage-dev) or "
           "without the window: the window is not tested under X";
#else
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (OnPath(tool).empty()) {
            return std::string(tool) +
                   " is not installed (scripts/install-deps.sh installs it): the window is not "
                   "tested under X";
        }
    }
    return std::nullopt;
#endif
}

// The environment with `changes` ("NAME=value") in place of what it had of those names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& change : changes) {
            replaced = replaced ||
                       entry.compare(0, change.find('=') + 1, change, 0, change.find('=') + 1) == 0;
        }
        if (!replaced) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), changes.begin(), changes.end());
    return env;
}

// The leak checker's options for the window program, where it runs under one: those of the
// test, and the system libraries' leaks left out without a word, so that the program's output
// is its own.
std::string LeakOptions() {
    const char* options = std::getenv("LSAN_OPTIONS");
    const std::string own = options != nullptr ? std::string(options) + ":" : "";
    return own + "suppressions=" QL785_XVFB_LEAK_SUPPRESSIONS ":print_suppressions=0";
}

// An X server of the test's own: Xvfb picks a free display and writes its number to a pipe once
// it takes connections. No display the test did not start is ever used.
class XServer {
  public:
    explicit XServer(const fs::path& log) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            return;
        }
        const bool started =
            server_.Start({OnPath("Xvfb").string(), "-displayfd", std::to_string(pipeEnds[1]),
                           "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                          EnvironmentWith({}), "/", log);
        close(pipeEnds[1]);
        if (started) {
            display_ = ReadNumber(pipeEnds[0]);
        }
        close(pipeEnds[0]);
    }

    // ":N", empty when the server did not start.
    const std::string& Display() const { return display_; }

  private:
    static std::string ReadNumber(int fd) {
        std::string number;
        for (char c = 0; c != '\n';) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 10000) != 1 || read(fd, &c, 1) != 1) {
                return {};
            }
            number += c;
        }
        number.pop_back();
        return number.empty() ? "" : ":" + number;
    }

    Child server_;
    std::string display_;
};

}  // namespace

#ifdef QL785_X_GRAB
namespace {

// What a command printed on its standard output; nothing when it failed.
std::optional<std::string> Output(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    std::string output;
    std::array<char, 256> buffer;
    for (size_t got; (got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        output.append(buffer.data(), got);
    }
    return pclose(pipe) == 0 ? std::optional<std::string>(output) : std::nullopt;
}

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// Where the window shows the picture: the largest 4:3 area centred in the window, black around
// it, as a 4:3 monitor would.
Rect MonitorArea(int width, int height) {
    const int w = std::min(width, height * 4 / 3);
    const int h = std::min(height, width * 3 / 4);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

using Pixel = std::array<uint8_t, 3>;

struct Comparison {
    long pixels = 0;
    long outsideNotBlack = 0;  // letterbox pixels that are not black
    long notAtPlace = 0;       // picture pixels that are not the one at their place
    std::string firstFault;

    bool Same() const { return pixels > 0 && outsideNotBlack == 0 && notAtPlace == 0; }
    std::string Text() const {
        return std::to_string(outsideNotBlack) + " letterbox pixels not black, " +
               std::to_string(notAtPlace) + " of " + std::to_string(pixels) +
               " not the picture's pixel at their place" +
               (firstFault.empty() ? "" : "; first: " + firstFault);
    }
};

// The window's pixels against `picture` scaled into the window's monitor area.
Comparison Compare(const RgbImage& window, const RgbImage& picture) {
    Comparison c;
    const Rect area = MonitorArea(window.width, window.height);
    auto fault = [&](int x, int y, const char* what) {
        if (c.firstFault.empty()) {
            c.firstFault = std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y);
        }
    };
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            const Pixel shown = window.At(x, y);
            if (x < area.x || x >= area.x + area.w || y < area.y || y >= area.y + area.h) {
                if (shown != Pixel{0, 0, 0}) {
                    ++c.outsideNotBlack;
                    fault(x, y, "letterbox not black");
                }
                continue;
            }
            ++c.pixels;
            const int sx = static_cast<int>((x - area.x + 0.5) * picture.width / area.w);
            const int sy = static_cast<int>((y - area.y + 0.5) * picture.height / area.h);
            if (shown != picture.At(sx, sy)) {
                ++c.notAtPlace;
                fault(x, y, "not the picture's pixel");
            }
        }
    }
    return c;
}

// A request about a window that has gone (the program ended) fails; Xlib's own handler would
// end the test process there, before it stops what it started.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// The window of the program on the test's X server, read and waited on through Xlib.
class XWindow {
  public:
    XWindow(const std::string& display, Window window)
        : display_(XOpenDisplay(display.c_str())), window_(window) {
        XSetErrorHandler(IgnoreXError);
        int error = 0;
        if (display_ != nullptr && XDamageQueryExtension(display_, &damageEvent_, &error)) {
            damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
            XSelectInput(display_, window_, PropertyChangeMask | StructureNotifyMask);
        }
    }
    ~XWindow() {
        if (display_ != nullptr) {
            if (damage_ != 0) {
                XDamageDestroy(display_, damage_);
            }
            XCloseDisplay(display_);
        }
    }
    XWindow(const XWindow&) = delete;
    XWindow& operator=(const XWindow&) = delete;

    bool Usable() const { return damage_ != 0; }

    RgbImage Pixels() {
        XWindowAttributes attributes;
        RgbImage image;
        if (XGetWindowAttributes(display_, window_, &attributes) == 0) {
            return image;
        }
        XImage* x = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (x == nullptr) {
            return image;
        }
        image.width = attributes.width;
        image.height = attributes.height;
        image.rgb.reserve(static_cast<size_t>(image.width) * image.height * 3);
        for (int y = 0; y < image.height; ++y) {
            for (int xx = 0; xx < image.width; ++xx) {
                const unsigned long pixel = XGetPixel(x, xx, y);
                image.rgb.push_back(Channel(pixel, x->red_mask));
                image.rgb.push_back(Channel(pixel, x->green_mask));
                image.rgb.push_back(Channel(pixel, x->blue_mask));
            }
        }
        XDestroyImage(x);
        return image;
    }

    std::string Name() {
        char* name = nullptr;
        std::string text;
        if (XFetchName(display_, window_, &name) != 0 && name != nullptr) {
            text = name;
            XFree(name);
        }
        return text;
    }

    // Waits until the window shows `picture`; the last comparison either way.
    Comparison WaitForPicture(const RgbImage& picture) {
        const auto deadline = Clock::now() + kDeadline;
        Comparison last;
        for (;;) {
            // Damage from here on sends an event: nothing drawn after the read below is missed.
            XDamageSubtract(display_, damage_, None, None);
            XSync(display_, False);
            lastPixels_ = Pixels();
            last = Compare(lastPixels_, picture);
            if (last.Same() || !NextEvent(deadline)) {
                return last;
            }
        }
    }

    // Waits until the window's name is one `wanted` takes; the last name either way.
    std::string WaitForName(const std::function<bool(const std::string&)>& wanted) {
        const auto deadline = Clock::now() + kDeadline;
        for (;;) {
            const std::string name = Name();
            if (wanted(name) || !NextEvent(deadline)) {
                return name;
            }
        }
    }

    const RgbImage& LastPixels() const { return lastPixels_; }

  private:
    static uint8_t Channel(unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<uint8_t>(((pixel >> shift) & mask) * 255 / (mask == 0 ? 1 : mask));
    }

    // The next event of the window (damage, a property, its size), up to the deadline.
    bool NextEvent(Clock::time_point deadline) {
        while (XPending(display_) == 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd ready{ConnectionNumber(display_), POLLIN, 0};
            poll(&ready, 1, static_cast<int>(left.count()));
        }
        XEvent event;
        XNextEvent(display_, &event);
        return true;
    }

    Display* display_;
    Window window_;
    int damageEvent_ = 0;
    Damage damage_ = 0;
    RgbImage lastPixels_;
};

// The window program in demonstration mode on the test's X server, and what types into it.
class WindowUnderX : public testing::Test {
  protected:
    void SetUp() override {
        if (auto why = WhyNotHere()) {
            GTEST_SKIP() << *why;
        }
        ASSERT_FALSE(server_.Display().empty()) << "Xvfb did not start: " << dir_.Read("xvfb.log");
        dir_.WriteConfig(4);
        std::vector<std::string> words{QL785_BINARY};
        const std::vector<std::string> extra = Arguments();
        words.insert(words.end(), extra.begin(), extra.end());
        std::vector<std::string> environment = SoundEnvironment();
        environment.insert(environment.end(),
                           {"DISPLAY=" + server_.Display(), "SDL_VIDEODRIVER=x11",
                            "SDL_RENDER_SCALE_QUALITY=nearest", "LSAN_OPTIONS=" + LeakOptions()});
        ASSERT_TRUE(program_.Start(words, EnvironmentWith(environment), dir_.Path(),
                                   dir_.Path() / "window.log"));
        const std::optional<std::string> found =
            Tool("search --sync --onlyvisible --pid " + std::to_string(program_.Pid()));
        ASSERT_TRUE(found && !found->empty())
            << "the program's window did not appear: " << dir_.Read("window.log");
        id_ = std::stoul(found->substr(0, found->find('\n')));
        window_.emplace(server_.Display(), id_);
        ASSERT_TRUE(window_->Usable()) << "the X server has no damage extension";
        ASSERT_TRUE(Tool("windowfocus --sync " + std::to_string(id_)));
    }

    // The beeps go to SDL's dummy audio driver, which plays them nowhere.
    virtual std::vector<std::string> SoundEnvironment() { return {"SDL_AUDIODRIVER=dummy"}; }
    // What the window program is started with beside its name.
    virtual std::vector<std::string> Arguments() const { return {}; }

    // xdotool on the test's X server, bounded in time; its output, nothing when it failed.
    std::optional<std::string> Tool(const std::string& arguments) {
        return Output("DISPLAY=" + server_.Display() + " timeout 30 xdotool " + arguments);
    }
    void Type(const std::string& keys) { ASSERT_TRUE(Tool("key --delay 30 " + keys)); }
    void Resize(int width, int height) {
        ASSERT_TRUE(Tool("windowsize --sync " + std::to_string(id_) + " " + std::to_string(width) +
                         " " + std::to_string(height)));
    }

    // The headless program's screenshots of a key script, in a directory of their own.
    RgbImage Headless(const std::string& script, const std::string& shot) {
        headless_.WriteConfig(4);
        const ProgramRun run = RunProgram(headless_, script);
        EXPECT_EQ(run.status, 7) << run.output;
        return ReadPng(headless_.Path() / shot);
    }

    void ExpectShown(const RgbImage& picture, const std::string& what) {
        ASSERT_GT(picture.width, 0) << what << ": no headless screenshot";
        const Comparison c = window_->WaitForPicture(picture);
        EXPECT_TRUE(c.Same()) << what << ": " << c.Text();
    }

    ScratchDir dir_{"window-under-x"};
    ScratchDir headless_{"window-under-x-headless"};
    XServer server_{dir_.Path() / "xvfb.log"};
    Child program_;
    unsigned long id_ = 0;
    std::optional<XWindow> window_;
};

// The main menu at the window's first size (4:3, no bars), a demonstration scan plotted in a
// wider window (bars left and right), and a pop-up box in a taller one (bars above and below);
// PrintScreen at the main menu writes the picture as the headless program draws it.
TEST_F(WindowUnderX, ShowsThePicturesOfTheHeadlessProgram) {
    const std::string script =
        "wait 1\nscreenshot main.png\nF1\n\"1\"\nEnter\nwait 40\nscreenshot scan.png\n"
        "F1\nwait 2\nscreenshot box.png\n";
    const RgbImage main = Headless(script, "main.png");
    const RgbImage scan = ReadPng(headless_.Path() / "scan.png");
    const RgbImage box = ReadPng(headless_.Path() / "box.png");

    ExpectShown(main, "the main menu, 960 x 720");
    Type("Print");
    Resize(1000, 600);
    Type("F1 1 Return");
    ExpectShown(scan, "a demonstration scan, 1000 x 600");
    EXPECT_EQ(ReadPng(dir_.Path() / "ql785-0001.png").rgb, main.rgb) << "PrintScreen's picture";
    Resize(800, 700);
    Type("F1");
    ExpectShown(box, "the message box, 800 x 700");

    Type("space F7 F1");
    EXPECT_EQ(program_.Wait(), 0) << "Quit confirmed in the window: " << dir_.Read("window.log");
}

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What follows "QL785 - scan S of 30000, point P of 100" in a window name; nothing when the name
// is not such a title.
std::optional<std::string> ScanTitleTail(const std::string& name) {
    constexpr std::string_view kStart = "QL785 - scan ";
    constexpr std::string_view kScans = " of 30000, point ";
    constexpr std::string_view kPoints = " of 100";
    const size_t scans = name.find(kScans);
    if (!name.starts_with(kStart) || scans == std::string::npos) {
        return std::nullopt;
    }
    const size_t points = name.find(kPoints, scans + kScans.size());
    const std::string_view text(name);
    if (points == std::string::npos ||
        !AllDigits(text.substr(kStart.size(), scans - kStart.size())) ||
        !AllDigits(text.substr(scans + kScans.size(), points - scans - kScans.size()))) {
        return std::nullopt;
    }
    return name.substr(points + kPoints.size());
}

// The title follows a scan in the window: running, then paused; F7 F1 still quits.
TEST_F(WindowUnderX, TheTitleTellsTheScan) {
    ASSERT_EQ(window_->Name(), "QL785");
    Type("F1 3 0 0 0 0 Return");
    const std::string running = window_->WaitForName(
        [](const std::string& name) { return ScanTitleTail(name).has_value(); });
    const std::optional<std::string> tail = ScanTitleTail(running);
    ASSERT_TRUE(tail) << running;
    EXPECT_TRUE(tail->empty() || (tail->starts_with(", about ") && tail->ends_with(" left")))
        << running;
    Type("F1");
    const std::string paused = window_->WaitForName(
        [](const std::string& name) { return ScanTitleTail(name) == ", paused"; });
    EXPECT_EQ(ScanTitleTail(paused), ", paused") << paused;
    Type("F7 F1");
    EXPECT_EQ(program_.Wait(), 0) << dir_.Read("window.log");
}

// SIGTERM to the window program ends it as a confirmed quit (status 0, its line), not as a
// closed window: the recovery copy of the scan it interrupted stays for the next start.
TEST_F(WindowUnderX, SigtermDuringAScanEndsAsAQuitAndKeepsTheRecoveryCopy) {
    Type("F1 3 0 0 0 0 Return");
    window_->WaitForName([](const std::string& name) { return ScanTitleTail(name).has_value(); });
    ASSERT_TRUE(fs::exists(dir_.Path() / "QL785.REC")) << "the scan's first point is copied";
    ASSERT_EQ(kill(program_.Pid(), SIGTERM), 0);
    EXPECT_EQ(program_.Wait(), 0) << dir_.Read("window.log");
    // The leak checker of a sanitizer build may add its report after the program's line.
    EXPECT_TRUE(dir_.Read("window.log").starts_with("End of QL785 program\n"))
        << dir_.Read("window.log");
    EXPECT_TRUE(fs::exists(dir_.Path() / "QL785.REC"));
}

// The window program on a machine without sound: SDL looks for a sound device with its own
// drivers and finds none, for the sound server's address and ALSA's configuration lead
// nowhere.
class WindowWithoutSoundUnderX : public WindowUnderX {
  protected:
    std::vector<std::string> SoundEnvironment() override {
        dir_.Write("empty-alsa.conf", "");
        return {"SDL_AUDIODRIVER=", "ALSA_CONFIG_PATH=" + dir_.PathOf("empty-alsa.conf"),
                "PULSE_SERVER=unix:/nonexistent/native"};
    }
};

// Four beeps (Ctrl+F1 starts and ends the recording of a macro, twice) are silent, the audio
// libraries print nothing, and the program says once, in a line of its own, that it has no
// sound; then comes only its line at the end.
TEST_F(WindowWithoutSoundUnderX, SaysOnceThatItHasNoSound) {
    Type("ctrl+F1 ctrl+F1 ctrl+F1 ctrl+F1 F7 F1");
    EXPECT_EQ(program_.Wait(), 0) << dir_.Read("window.log");
    const std::string said = dir_.Read("window.log");
    const size_t lineEnd = said.find('\n');
    const std::string first = said.substr(0, lineEnd);
    EXPECT_TRUE(first.starts_with("ql785: no sound (") && first.ends_with("); the beep is silent"))
        << said;
    EXPECT_EQ(said.substr(lineEnd + 1), "End of QL785 program\n") << said;
}

// The window program with its command server: what a client does shows in the window.
class RemoteWindowUnderX : public WindowUnderX {
  protected:
    std::vector<std::string> Arguments() const override { return {"--listen", "0"}; }

    // The port the program printed once it listened, before its window appeared.
    uint16_t Port() {
        const std::string log = dir_.Read("window.log");
        const std::string line = "ql785: listening on 127.0.0.1:";
        const size_t at = log.find(line);
        return at == std::string::npos
                   ? 0
                   : static_cast<uint16_t>(std::stoi(log.substr(at + line.size())));
    }
};

// A client sets the number of scans and starts a demonstration scan: the window's title follows
// it as it follows one started with F1, and the window's program ends on SYST:EXIT as a quit.
TEST_F(RemoteWindowUnderX, AClientsScanShowsInTheWindowsTitle) {
    ASSERT_NE(Port(), 0) << dir_.Read("window.log");
    RemoteClient client(Port());
    ASSERT_EQ(client.Ask("SCAN:COUN?"), "1");
    client.Send("SCAN:COUN 20000;INIT\n");
    const std::string running = window_->WaitForName([](const std::string& name) {
        return name.starts_with("QL785 - scan ") && name.find(" of 20000, point ") != name.npos;
    });
    EXPECT_NE(running.find(" of 20000, point "), std::string::npos) << running;
    client.Send("SCAN:PAUS\n");
    const std::string paused =
        window_->WaitForName([](const std::string& name) { return name.ends_with(", paused"); });
    EXPECT_TRUE(paused.ends_with(" of 100, paused")) << paused;
    EXPECT_EQ(client.Ask("SYST:ERR?"), "0,\"No error\"");
    client.Send("SYST:EXIT\n");
    EXPECT_EQ(program_.Wait(), 0) << dir_.Read("window.log");
}

}  // namespace
#else
namespace {

TEST(RemoteWindowUnderX, AClientsScanShowsInTheWindowsTitle) {
    GTEST_SKIP() << *WhyNotHere();
}

TEST(WindowUnderX, ShowsThePicturesOfTheHeadlessProgram) {
    GTEST_SKIP() << *WhyNotHere();
}

TEST(WindowUnderX, TheTitleTellsTheScan) {
    GTEST_SKIP() << *WhyNotHere();
}

TEST(WindowUnderX, SigtermDuringAScanEndsAsAQuitAndKeepsTheRecoveryCopy) {
    GTEST_SKIP() << *WhyNotHere();
}

TEST(WindowWithoutSoundUnderX, SaysOnceThatItHasNoSound) {
    GTEST_SKIP() << *WhyNotHere();
}

}  // namespace
#endif
