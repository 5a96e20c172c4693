/*
 * Puts a message in an SDL message box, for runs that may have no terminal to print to.
 * AskInWindow returns the index of the button chosen, or nothing when no box was shown or no
 * button picked; ShowEndWithoutTerminal calls it with a single OK button and ignores the answer.
 */
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "host/message_window.h"

namespace {

// SDL's drivers that draw nowhere; a message window there would wait for a key nobody presses.
bool ShowsNothing() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL names no current driver until its video is initialised, so the environment's choice
    // stands in.
    if (driver == nullptr) {
        driver = std::getenv("SDL_VIDEODRIVER");
    }
    const std::string_view name = driver == nullptr ? "" : driver;
    return name == "dummy" || name == "offscreen";
}

}  // namespace

bool NoTerminal() {
    return isatty(STDOUT_FILENO) == 0 && isatty(STDERR_FILENO) == 0;
}

std::optional<size_t> AskInWindow(const std::string& title, const std::string& text,
                                  const std::vector<std::string>& buttons) {
    if (ShowsNothing() || buttons.empty()) {
        return std::nullopt;
    }
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Return picks the first button and Escape the last; a single button gets both flags.
        Uint32 flags = 0;
        if (i == 0) {
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        }
        if (i + 1 == buttons.size()) {
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        // The button's id is its index, which SDL hands back in `chosen`.
        data.push_back({flags, static_cast<int>(i), buttons[i].c_str()});
    }
    const SDL_MessageBoxData box{
        SDL_MESSAGEBOX_INFORMATION,    nullptr,     title.c_str(), text.c_str(),
        static_cast<int>(data.size()), data.data(), nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0 || chosen < 0) {
        return std::nullopt;
    }
    return static_cast<size_t>(chosen);
}

void ShowEndWithoutTerminal(const std::string& program, const std::vector<std::string>& lines) {
    if (lines.empty() || !NoTerminal()) {
        return;
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    AskInWindow(program + " has ended", text, {"OK"});
}
