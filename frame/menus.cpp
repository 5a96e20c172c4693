#include "frame/menus.h"

#include "base/keys.h"
#include "display/plot.h"
#include "display/scale_menu.h"
#include "frame/dialogs/dialogs.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"
#include "frame/state/program_end.h"
#include "scan/scan_control.h"
#include "settings/settings_exchange.h"
#include "settings/setup_menu.h"
#include "settings/summary.h"

namespace {

// An idle main loop sleeps a little between passes; a key wakes it at once.
constexpr int kIdleMilliseconds = 20;

MenuAction Page1Action(uint8_t scan) {
    switch (scan) {
        case FunctionKeyScan(1):
            return MenuAction::Scan;
        case FunctionKeyScan(2):
            return MenuAction::Setup;
        case FunctionKeyScan(3):
            return MenuAction::Scale;
        case FunctionKeyScan(4):
            return MenuAction::Disk;
        case FunctionKeyScan(5):
            return MenuAction::Cursor;
        case FunctionKeyScan(6):
            return MenuAction::Reset;
        case FunctionKeyScan(7):
            return MenuAction::Quit;
        case FunctionKeyScan(8):
            return MenuAction::NextPage;
        default:
            return MenuAction::None;
    }
}

MenuAction Page2Action(uint8_t scan) {
    switch (scan) {
        case FunctionKeyScan(1):
            return MenuAction::Smooth;
        case FunctionKeyScan(2):
            return MenuAction::Statistics;
        case FunctionKeyScan(3):
            return MenuAction::Fit;
        case FunctionKeyScan(4):
            return MenuAction::Calc;
        case FunctionKeyScan(5):
            return MenuAction::Cursor;
        case FunctionKeyScan(6):
            return MenuAction::Label;
        case FunctionKeyScan(7):
            return MenuAction::Quit;
        case FunctionKeyScan(8):
        case kScanEsc:
            return MenuAction::PreviousPage;
        default:
            return MenuAction::None;
    }
}

// Runs the command behind a menu entry. Entries whose commands are not part of the program yet
// do nothing.
void Perform(Program& p, MenuAction action) {
    switch (action) {
        case MenuAction::Scan:
            ScanKey(p);
            break;
        case MenuAction::Setup:
            SetupMenu(p);
            break;
        case MenuAction::Scale:
            ScaleMenu(p);
            break;
        case MenuAction::Reset:
            ConfirmReset(p);
            break;
        case MenuAction::Quit:
            ConfirmQuit(p);
            break;
        case MenuAction::NextPage:
            p.frame.menuPage = 2;
            break;
        case MenuAction::PreviousPage:
            p.frame.menuPage = 1;
            break;
        case MenuAction::Summary:
            ShowSummary(p);
            break;
        default:
            break;
    }
}

}  // namespace

MenuAction DecideMenuAction(int menuPage, const GfxEvent& key, SecondPage secondPage) {
    if (key.scanCode == kScanS && secondPage == SecondPage::Absent) {
        // Page 1 takes S in any form; page 2 only the extended form, Alt+S.
        if (menuPage == 1 || key.charCode == kCharExtended) {
            return MenuAction::Summary;
        }
        return MenuAction::None;
    }
    return menuPage == 1 ? Page1Action(key.scanCode) : Page2Action(key.scanCode);
}

bool RedrawsMenuBar(MenuAction action) {
    return action != MenuAction::None && action != MenuAction::Summary;
}

bool DispatchKey(Program& p) {
    GfxEvent key;
    if (!ReadKey(p, kNoWait, key)) {
        return false;
    }
    const SecondPage second =
        p.frame.secondPageAvailable ? SecondPage::Present : SecondPage::Absent;
    const MenuAction action = DecideMenuAction(p.frame.menuPage, key, second);
    Perform(p, action);
    if (RedrawsMenuBar(action)) {
        DrawMenuBar(p);
    }
    return true;
}

bool MainLoopPass(Program& p) {
    StatusPollStep(p);
    const bool collecting = ServiceScan(p) == ScanService::Busy;
    const bool keyed = DispatchKey(p);
    return collecting || keyed;
}

void MainLoop(Program& p) {
    for (;;) {
        if (!MainLoopPass(p)) {
            p.host.Idle(kIdleMilliseconds);
        }
    }
}

void ConfirmReset(Program& p) {
    ClearPromptLine(p);
    GfxDrawString(p.gfx, "F6 to Reset; anything else to return");
    GfxEvent key;
    ReadKey(p, kWait, key);
    if (key.scanCode == FunctionKeyScan(6)) {
        ResetScan(p);
    }
}
