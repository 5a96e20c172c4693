#include "settings/setup_menu.h"

#include <optional>

#include "base/keys.h"
#include "display/display_setup.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"
#include "settings/summary.h"

namespace {

constexpr char kSetupPrompt[] = "F1:QL530  F2:Display  F3:Dir    F4:Save   F5:Get   F6:Summary";

enum class SetupEntry { Screens, Display, Directory, Save, Get, Summary, Back };

// The entry of a key; keys that are no entry give nothing and are waited past.
std::optional<SetupEntry> EntryOf(uint8_t scan) {
    switch (scan) {
        case FunctionKeyScan(1):
            return SetupEntry::Screens;
        case FunctionKeyScan(2):
            return SetupEntry::Display;
        case FunctionKeyScan(3):
            return SetupEntry::Directory;
        case FunctionKeyScan(4):
            return SetupEntry::Save;
        case FunctionKeyScan(5):
            return SetupEntry::Get;
        case FunctionKeyScan(6):
            return SetupEntry::Summary;
        case kScanEsc:
            return SetupEntry::Back;
        default:
            return std::nullopt;
    }
}

SetupEntry ReadEntry(Program& p) {
    for (;;) {
        GfxEvent key;
        ReadKey(p, kWait, key);
        if (const auto entry = EntryOf(key.scanCode)) {
            return *entry;
        }
    }
}

// The setup screens and the settings files are not part of the program yet; their keys only
// bring the submenu back.
void Perform(Program& p, SetupEntry entry) {
    switch (entry) {
        case SetupEntry::Display:
            DisplaySetup(p);
            break;
        case SetupEntry::Summary:
            ShowSummary(p);
            break;
        default:
            break;
    }
}

}  // namespace

void SetupMenu(Program& p) {
    for (;;) {
        ClearPromptLine(p);
        GfxDrawString(p.gfx, kSetupPrompt);
        const SetupEntry entry = ReadEntry(p);
        if (entry == SetupEntry::Back) {
            return;
        }
        Perform(p, entry);
    }
}
