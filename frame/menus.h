#pragma once
// The two function-key menu pages, the confirmation prompts and the main loop.

#include "frame/state/program.h"

enum class MenuAction {
    None,  // the key does nothing on this page
    Scan,
    Setup,
    Scale,
    Disk,
    Cursor,
    Reset,
    Quit,
    Smooth,
    Statistics,
    Fit,
    Calc,
    Label,
    NextPage,
    PreviousPage,
    Summary,
};
constexpr size_t kMenuActionCount = static_cast<size_t>(MenuAction::Summary) + 1;

enum class SecondPage { Absent, Present };

// What a key does on a menu page; the policy alone, without side effects.
MenuAction DecideMenuAction(int menuPage, const GfxEvent& key, SecondPage secondPage);
// Whether the menu bar is drawn again after the action.
bool RedrawsMenuBar(MenuAction action);

// One non-waiting key read and its dispatch. Returns false when no key was waiting.
bool DispatchKey(Program& p);

// One pass of the main loop: status poll, scan service, the window's title, key dispatch, and
// the host's errand (the command server).
// Returns whether the pass found anything to do, so that an idle loop can wait a little for
// the next event.
bool MainLoopPass(Program& p);
[[noreturn]] void MainLoop(Program& p);

void ConfirmReset(Program& p);
