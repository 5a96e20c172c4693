#pragma once
// Messages for a user who has no terminal: a program started from the desktop's menu has its
// output nowhere to be read, so an end with a message, or a question, goes into a window of its
// own. Only the window build has these (QL785_HAVE_WINDOW).

#include <optional>
#include <string>
#include <vector>

// Whether neither the standard output nor the standard error is a terminal.
bool NoTerminal();

// Shows `text` in a message window titled `title` with a button for each of `buttons` (the
// first taken by Enter, the last by Esc) and waits for one; its index. Nothing when no window
// can be shown: no display, or a video driver that shows nothing (SDL's dummy and offscreen
// drivers, which the tests run on), or the window closed without a choice.
std::optional<size_t> AskInWindow(const std::string& title, const std::string& text,
                                  const std::vector<std::string>& buttons);

// The lines of an end with a message, shown with an OK button where there is no terminal; the
// window's title names the program.
void ShowEndWithoutTerminal(const std::string& program, const std::vector<std::string>& lines);
