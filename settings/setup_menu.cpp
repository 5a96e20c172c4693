#include "settings/setup_menu.h"

#include "display/display_setup.h"
#include "frame/keyboard/submenu.h"
#include "settings/settings_files.h"
#include "settings/setup_screens.h"
#include "settings/summary.h"

namespace {

constexpr char kSetupPrompt[] = "F1:QL530  F2:Display  F3:Dir    F4:Save   F5:Get   F6:Summary";

// F1 to F6 are the entries.
constexpr size_t kEntries = 6;
constexpr FunctionKeyTable<MenuCommand> kCommands{
    SetupScreensMenu, DisplaySetup, ListSettingsFiles, SaveSettingsFile,
    GetSettingsFile,  ShowSummary,  nullptr,           nullptr};

}  // namespace

void SetupMenu(Program& p) {
    RunSubmenu(p, kSetupPrompt, kCommands, kEntries);
}
