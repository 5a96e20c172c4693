/*
 * Runs one menu on the prompt line: ReadEntry blocks until a usable key arrives, and the entry it
 * yields indexes a table of functions that take the Program. The chosen command runs to its end
 * before the prompt is drawn again, and Esc leaves the loop.
 */
#include "settings/setup_menu.h"

#include <cstddef>

#include "base/keys.h"
#include "display/display_setup.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"
#include "settings/settings_files.h"
#include "settings/setup_screens.h"
#include "settings/summary.h"

namespace {

constexpr char kSetupPrompt[] = "F1:QL530  F2:Display  F3:Dir    F4:Save   F5:Get   F6:Summary";

using Command = void (*)(Program&);

// F1 to F6 are the entries.
constexpr size_t kEntries = 6;
// The two null slots are out of reach because ReadEntry lets through just rows below kEntries; a
// seventh command needs that limit raised too.
constexpr FunctionKeyTable<Command> kCommands{SetupScreensMenu, DisplaySetup,    ListSettingsFiles,
                                              SaveSettingsFile, GetSettingsFile, ShowSummary,
                                              nullptr,          nullptr};

enum class Choice { Entry, Back };

// Waits past every key that is no entry; Esc goes back.
Choice ReadEntry(Program& p, size_t& entry) {
    for (;;) {
        GfxEvent key;
        ReadKey(p, kWait, key);
        if (key.scanCode == kScanEsc) {
            return Choice::Back;
        }
        if (const auto row = FunctionKeyEntry(key.scanCode); row && *row < kEntries) {
            entry = *row;
            return Choice::Entry;
        }
    }
}

}  // namespace

void SetupMenu(Program& p) {
    for (;;) {
        ClearPromptLine(p);
        GfxDrawString(p.gfx, kSetupPrompt);
        size_t entry = 0;
        if (ReadEntry(p, entry) == Choice::Back) {
            return;
        }
        kCommands[entry](p);
    }
}
