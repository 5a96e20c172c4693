/*
 * Finds a named window, gives it the keyboard focus and waits until its picture holds still, and
 * reads the window's top rows as raw bytes that callers compare to see a change. FindSettledWindow
 * searches the window tree and then polls through the same WindowTop::Read that callers use
 * afterwards. It also installs the error handler whose shared flag tells Read that a request
 * failed, so it comes before other reads.
 */
#include "bench/x11/x_window.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <thread>

bool xRequestFailed = false;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kSettled = std::chrono::seconds(2);
// The part read: the top of the window, where the menu bar is.
constexpr int kRegionHeightDivisor = 16;

// Replaces Xlib's default handler, which ends the process, so a window that vanishes between two
// requests only sets the flag.
int NoteXError(Display*, XErrorEvent*) {
    xRequestFailed = true;
    return 0;
}

bool HasName(Display* display, Window window, const std::string& name) {
    char* windowName = nullptr;
    if (XFetchName(display, window, &windowName) == 0 || windowName == nullptr) {
        return false;
    }
    const bool same = name == windowName;
    XFree(windowName);
    return same;
}

// The first viewable window called `name` below `parent`, depth first.
std::optional<Window> FindWindow(Display* display, Window parent, const std::string& name) {
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0) {
        return std::nullopt;
    }
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (HasName(display, children[i], name) &&
            XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            found = children[i];
        } else {
            // Also taken for a window with the right name that is not viewable, so its children
            // are still searched.
            found = FindWindow(display, children[i], name);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Waits until the window's top has not changed for kSettled.
bool WaitSettled(WindowTop& top) {
    std::vector<char> last = top.Read();
    auto since = Clock::now();
    // A picture that keeps changing is given up after 20 s, ten times the quiet stretch.
    const auto deadline = since + 10 * kSettled;
    while (Clock::now() - since < kSettled) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<char> now = top.Read();
        // An empty read is a failed one; giving up here lets the caller search for the window
        // afresh.
        if (now.empty()) {
            return false;
        }
        if (now != last) {
            last = std::move(now);
            since = Clock::now();
        }
    }
    return !last.empty();
}

}  // namespace

WindowTop::WindowTop(Display* display, Window window) : display_(display), window_(window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    width_ = attributes.width;
    // A height of 480 gives 30 rows; below 16 the division gives 0, which XGetImage rejects, hence
    // the minimum of 1.
    height_ = std::max(1, attributes.height / kRegionHeightDivisor);
}

std::vector<char> WindowTop::Read() {
    // Cleared first so that an earlier request's error is not taken for this one's; XGetImage
    // waits for its reply, so its own error is noted before it returns.
    xRequestFailed = false;
    XImage* image = XGetImage(display_, window_, 0, 0, width_, height_, AllPlanes, ZPixmap);
    if (image == nullptr || xRequestFailed) {
        return {};
    }
    std::vector<char> bytes(image->data,
                            image->data + static_cast<size_t>(image->bytes_per_line) * height_);
    XDestroyImage(image);
    return bytes;
}

std::optional<Window> FindSettledWindow(Display* display, const std::string& name,
                                        Clock::duration timeout) {
    XSetErrorHandler(NoteXError);
    for (auto deadline = Clock::now() + timeout; Clock::now() < deadline;) {
        if (std::optional<Window> window = FindWindow(display, DefaultRootWindow(display), name)) {
            // Keys faked through XTest go to the window with the focus.
            XSetInputFocus(display, *window, RevertToParent, CurrentTime);
            WindowTop top(display, *window);
            if (WaitSettled(top)) {
                return window;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}
