/*
 * Runs the Disk menu, whose key table leads to commands that first gather what they need at the
 * prompt line and then call the data file functions or the directory list.
 */
#include "files/disk_menu.h"

#include <string>

#include "display/field/text_field.h"
#include "files/data_files.h"
#include "files/directory_list.h"
#include "files/disk_files.h"
#include "frame/keyboard/submenu.h"
#include "frame/screen/screen.h"

namespace {

constexpr char kDiskPrompt[] = "F1: Save  F2: Get   F3: Dir   F4: Set Defaults";

void SaveData(Program& p) {
    const auto fullName = FileNameEntry(p, kDataPattern, FileUse::Write);
    // The name is settled and its directory probed before the comment is asked for, so a refusal
    // costs no typing.
    if (!fullName) {
        return;
    }
    ClearPromptLine(p);
    GfxDrawString(p.gfx, " Enter Comments: ");
    Comment comment;
    TextField(p, comment);  // what was typed is the comment also when Esc ended the entry
    StoreDataFile(p, *fullName, comment);
}

void GetData(Program& p) {
    if (const auto fullName = FileNameEntry(p, kDataPattern, FileUse::Read)) {
        LoadDataFile(p, *fullName);
    }
}

void ListData(Program& p) {
    DirectoryList(p, kDataPattern, LoadDataFile);
}

constexpr size_t kEntries = 4;
// The order follows the prompt, F1 to F4; kEntries must match the number of commands before the
// null slots.
constexpr FunctionKeyTable<MenuCommand> kCommands{SaveData, GetData, ListData, SetDefaults,
                                                  nullptr,  nullptr, nullptr,  nullptr};

}  // namespace

void DiskMenu(Program& p) {
    RunSubmenu(p, kDiskPrompt, kCommands, kEntries);
}

void SetDefaults(Program& p) {
    ClearPromptLine(p);
    GfxDrawString(p.gfx, " Enter Drive:Path ");
    int16_t x = 0, y = 0;
    // The pen position after the prompt is kept and restored, so that the entry starts where the
    // current path is shown.
    GfxGetPen(p.gfx, x, y);
    const std::string current(p.frame.dataPath.begin(), p.frame.dataPath.end());
    GfxDrawString(p.gfx, current.c_str());
    GfxMoveTo(p.gfx, x, y);
    std::array<char, kDataPathLength> typed;
    TextField(p, typed);
    if (!p.cancel) {
        p.frame.dataPath = typed;
    }
}
