// Key to pixels through the X server: finds the window with a given name, types a key into it
// with the XTest extension, and polls the window's pixels until they change, as often as asked.
// Prints each figure as "name value" lines for scripts/bench.sh: the presses, those that changed
// nothing in time, the smallest, median and worst milliseconds, and the mean time of one read
// of the pixels (the measurement's resolution).
//
//   ql785_key_to_pixels [--window NAME] [--key KEYSYM] [--presses N] [--gap-ms MS]

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/x11/x_window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kFindTimeout = std::chrono::seconds(20);
constexpr auto kChangeTimeout = std::chrono::seconds(2);

struct Options {
    std::string window = "QL785";
    std::string key = "F8";
    int presses = 200;
    int gapMilliseconds = 50;
};

std::optional<Options> ParseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--window") {
            options.window = value;
        } else if (name == "--key") {
            options.key = value;
        } else if (name == "--presses") {
            options.presses = std::stoi(value);
        } else if (name == "--gap-ms") {
            options.gapMilliseconds = std::stoi(value);
        } else {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0 || options.presses < 1) {
        return std::nullopt;
    }
    return options;
}

// Reads of the window's top while waiting for changes, and the time they took: a change is seen at
// most one read late.
struct Polling {
    int64_t reads = 0;
    Clock::duration time{};
};

// Milliseconds from the key to the first change of the window's top, if it changed in time.
std::optional<double> TimePress(Display* display, WindowTop& top, KeyCode key, Polling& polling) {
    const std::vector<char> before = top.Read();
    const auto start = Clock::now();
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XFlush(display);
    std::optional<double> milliseconds;
    while (!milliseconds && Clock::now() - start < kChangeTimeout) {
        const auto readStart = Clock::now();
        const bool changed = top.Read() != before;
        const auto now = Clock::now();
        ++polling.reads;
        polling.time += now - readStart;
        if (changed) {
            milliseconds = std::chrono::duration<double, std::milli>(now - start).count();
        }
    }
    return milliseconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Run(const Options& options) {
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display.get(), &event, &error, &major, &minor)) {
        std::fprintf(stderr, "the X server has no XTest extension\n");
        return 1;
    }
    const KeyCode key = XKeysymToKeycode(display.get(), XStringToKeysym(options.key.c_str()));
    if (key == 0) {
        std::fprintf(stderr, "no key code for %s\n", options.key.c_str());
        return 1;
    }
    std::optional<Window> window = FindSettledWindow(display.get(), options.window, kFindTimeout);
    if (!window) {
        std::fprintf(stderr, "no settled window called %s\n", options.window.c_str());
        return 1;
    }
    WindowTop top(display.get(), *window);
    std::vector<double> milliseconds;
    int missed = 0;
    Polling polling;
    for (int i = 0; i < options.presses; ++i) {
        if (std::optional<double> ms = TimePress(display.get(), top, key, polling)) {
            milliseconds.push_back(*ms);
        } else {
            ++missed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(options.gapMilliseconds));
    }
    if (milliseconds.empty()) {
        std::fprintf(stderr, "the window never changed after %s\n", options.key.c_str());
        return 1;
    }
    std::printf("presses %d\nunchanged %d\n", options.presses, missed);
    std::printf("min_ms %.3f\nmedian_ms %.3f\nworst_ms %.3f\nread_ms %.3f\n",
                *std::min_element(milliseconds.begin(), milliseconds.end()), Median(milliseconds),
                *std::max_element(milliseconds.begin(), milliseconds.end()),
                std::chrono::duration<double, std::milli>(polling.time).count() /
                    static_cast<double>(std::max<int64_t>(polling.reads, 1)));
    return missed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseArguments(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: ql785_key_to_pixels [--window NAME] [--key KEYSYM] [--presses N] "
                     "[--gap-ms MS]\n");
        return 2;
    }
    return Run(*options);
}
