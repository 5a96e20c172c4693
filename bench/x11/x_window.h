#pragma once
// The program's window on the X server, as the benchmarks under X find and watch it: by its
// name, once its picture has settled.

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Notes failed requests instead of ending the process: a window may go away while it is looked
// at (SDL makes a window anew for some renderers). Installed by FindSettledWindow.
extern bool xRequestFailed;

// The top of a window, where the menu bar is, read as raw pixels.
class WindowTop {
  public:
    WindowTop(Display* display, Window window);
    // The top's pixels now; empty when they cannot be read.
    std::vector<char> Read();

  private:
    Display* display_;
    Window window_;
    int width_ = 0;
    int height_ = 0;
};

// The viewable window called `name` once its picture has not changed for two seconds (the title
// screen gone), with the keyboard's focus; looked for again when the one found goes away
// meanwhile, for up to `timeout`.
std::optional<Window> FindSettledWindow(Display* display, const std::string& name,
                                        std::chrono::steady_clock::duration timeout);
