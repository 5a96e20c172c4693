#include "frame/menus.h"

#include "base/keys.h"
#include "display/cursor.h"
#include "display/labels.h"
#include "display/plot.h"
#include "display/scale_menu.h"
#include "files/disk_menu.h"
#include "files/recovery_copy.h"
#include "fitting/curve_fit.h"
#include "fitting/region_statistics.h"
#include "frame/dialogs/dialogs.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"
#include "frame/state/program_end.h"
#include "processing/calc.h"
#include "processing/choose_axis.h"
#include "processing/smoothing.h"
#include "scan/scan_control.h"
#include "scan/scan_title.h"
#include "settings/settings_exchange.h"
#include "settings/setup_menu.h"
#include "settings/summary.h"

namespace {

// An idle main loop sleeps between passes, a key waking it at once. The status poll counts
// passes; a sleep counts as the passes of 20 ms it stands for, so the counter is asked every
// ten seconds or so however long the loop sleeps.
constexpr int kIdleMilliseconds = 200;
constexpr int kPassMilliseconds = 20;

using enum MenuAction;

constexpr FunctionKeyTable<MenuAction> kPage1{Scan,   Setup, Scale, Disk,
                                              Cursor, Reset, Quit,  NextPage};
constexpr FunctionKeyTable<MenuAction> kPage2{Smooth, Statistics, Fit,  Calc,
                                              Cursor, Label,      Quit, PreviousPage};

MenuAction PageAction(const FunctionKeyTable<MenuAction>& page, uint8_t scan) {
    const std::optional<size_t> entry = FunctionKeyEntry(scan);
    return entry ? page[*entry] : MenuAction::None;
}

void ShowNextPage(Program& p) {
    p.frame.menuPage = 2;
}

void ShowPreviousPage(Program& p) {
    p.frame.menuPage = 1;
}

using Command = void (*)(Program&);

// The command behind each menu action, indexed by the action. Entries whose commands are not
// part of the program yet have none and do nothing.
constexpr std::array<Command, kMenuActionCount> kCommands = [] {
    std::array<Command, kMenuActionCount> commands{};
    auto set = [&](MenuAction action, Command command) {
        commands[static_cast<size_t>(action)] = command;
    };
    set(Scan, ScanKey);
    set(Setup, SetupMenu);
    set(Scale, ScaleMenu);
    set(Disk, DiskMenu);
    set(Cursor, [](Program& p) { CursorMode(p, ChooseAxis); });
    set(Reset, ConfirmReset);
    set(Smooth, SmoothCommand);
    set(Statistics, StatisticsCommand);
    set(Fit, FitCommand);
    set(Calc, CalcCommand);
    set(Label, LabelMode);
    set(Quit, ConfirmQuit);
    set(NextPage, ShowNextPage);
    set(PreviousPage, ShowPreviousPage);
    set(Summary, ShowSummary);
    return commands;
}();

// What each command has open while it waits for keys, for a remote command refused meanwhile.
constexpr std::array<const char*, kMenuActionCount> kOpenNames = [] {
    std::array<const char*, kMenuActionCount> names{};
    auto set = [&](MenuAction action, const char* name) {
        names[static_cast<size_t>(action)] = name;
    };
    set(Scan, "the number of scans");
    set(Setup, "the Setup menu");
    set(Scale, "the Scale menu");
    set(Disk, "the Disk menu");
    set(Cursor, "the cursor");
    set(Reset, "the reset prompt");
    set(Smooth, "the smoothing choice");
    set(Statistics, "the statistics");
    set(Fit, "the fit");
    set(Calc, "the Calc menu");
    set(Label, "the labels");
    set(Quit, "the quit prompt");
    set(Summary, "the settings summary");
    return names;
}();

// Clears the name of what is open however the command ends.
struct OpenScope {
    Program& p;
    OpenScope(Program& p, MenuAction action) : p(p) {
        p.frame.openCommand = kOpenNames[static_cast<size_t>(action)];
    }
    ~OpenScope() { p.frame.openCommand = nullptr; }
};

void Perform(Program& p, MenuAction action) {
    if (const Command command = kCommands[static_cast<size_t>(action)]) {
        const OpenScope open(p, action);
        command(p);
    }
}

struct MainLoopScope {
    Program& p;
    explicit MainLoopScope(Program& p) : p(p) { p.frame.errandAtMainLoop = true; }
    ~MainLoopScope() { p.frame.errandAtMainLoop = false; }
};

}  // namespace

MenuAction DecideMenuAction(int menuPage, const GfxEvent& key, SecondPage secondPage) {
    if (key.scanCode == kScanS && secondPage == SecondPage::Absent) {
        // Page 1 takes S in any form; page 2 only the extended form, Alt+S.
        if (menuPage == 1 || key.charCode == kCharExtended) {
            return MenuAction::Summary;
        }
        return MenuAction::None;
    }
    if (menuPage != 1 && key.scanCode == kScanEsc) {
        return MenuAction::PreviousPage;
    }
    return PageAction(menuPage == 1 ? kPage1 : kPage2, key.scanCode);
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
    UpdateWindowTitle(p);
    const bool keyed = DispatchKey(p);
    {
        const MainLoopScope between(p);
        p.host.RunErrand();
    }
    return collecting || keyed;
}

void MainLoop(Program& p) {
    for (;;) {
        if (!MainLoopPass(p)) {
            p.host.Idle(kIdleMilliseconds);
            p.frame.statusPollCount = static_cast<int16_t>(
                p.frame.statusPollCount + kIdleMilliseconds / kPassMilliseconds - 1);
        }
    }
}

void ConfirmReset(Program& p) {
    ClearPromptLine(p);
    GfxDrawString(p.gfx, "F6 to Reset; anything else to return");
    GfxEvent key;
    ReadKey(p, kWait, key);
    if (key.scanCode == FunctionKeyScan(6)) {
        ResetAcquisition(p);
    }
}
