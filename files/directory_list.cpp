/*
 * Runs the list as a loop of its own: the data path is probed, the matching files are collected in
 * a ListView, the box is opened, and keys are read until Esc or Enter. Page and selection together
 * pick a file, at index kListRowsPerPage * page + selection. The highlight is a toggle, so a move
 * takes it off the old row and draws it once on the new one, either in DrawPage or in the key
 * loop.
 */
#include "files/directory_list.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/keys.h"
#include "files/disk_files.h"
#include "frame/dialogs/dialogs.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"
#include "gfx/gfx_files.h"
#include "settings/boxes/boxes.h"

namespace {

constexpr int kListX = 150;
constexpr int kListY = 60;
constexpr int kListWidthChars = 30;
constexpr int kDirKey = 3;  // the box grows out of the F3 label
constexpr int kNameX = 12;
constexpr int kDateX = 130;
constexpr int kFirstBaseline = 21;
constexpr int kRowHeight = 15;

struct ListView {
    std::vector<FoundFile> files;  // the files found, no more
    GfxRect box;
    int page = 0;
    int selection = 0;

    int Count() const { return static_cast<int>(files.size()); }
    // The last page may be short: with 23 files, page 2 has min(23 - 20, 10) = 3 rows.
    int RowsOnPage() const { return std::min(Count() - kListRowsPerPage * page, kListRowsPerPage); }
    const FoundFile& Selected() const { return files[kListRowsPerPage * page + selection]; }
};

void DrawPage(Program& p, const ListView& v) {
    DrawBox(p, v.box);
    for (int r = 0; r < v.RowsOnPage(); ++r) {
        const FoundFile& file = v.files[kListRowsPerPage * v.page + r];
        const int y = v.box.y0 + kFirstBaseline + kRowHeight * r;
        GfxMoveTo(p.gfx, v.box.x0 + kNameX, y);
        GfxDrawString(p.gfx, FoundShownName(file).c_str());
        GfxMoveTo(p.gfx, v.box.x0 + kDateX, y);
        GfxDrawString(p.gfx, ListDateText(FoundDate(file)).c_str());
    }
    ToggleHighlight(p, v.box, v.selection);
}

// Tells the key loop who draws the highlight: after Redrawn DrawPage has done it, and a second
// toggle would remove it again.
enum class Moved { Redrawn, InPlace };

Moved MoveUp(Program& p, ListView& v) {
    if (--v.selection >= 0) {
        return Moved::InPlace;
    }
    if (v.page == 0) {
        v.selection = 0;
        return Moved::InPlace;
    }
    --v.page;
    v.selection = kListRowsPerPage - 1;
    DrawPage(p, v);
    return Moved::Redrawn;
}

Moved MoveDown(Program& p, ListView& v) {
    if (++v.selection < v.RowsOnPage()) {
        return Moved::InPlace;
    }
    // Separates the end of the list from the end of a page. With 23 files, selection 3 on page 2
    // gives 23, which is no file, so the selection returns to row 2; selection 10 on page 0 gives
    // 10, so the page turns.
    if (kListRowsPerPage * v.page + v.selection >= v.Count()) {
        v.selection = v.RowsOnPage() - 1;
        return Moved::InPlace;
    }
    ++v.page;
    v.selection = 0;
    DrawPage(p, v);
    return Moved::Redrawn;
}

void CloseList(Program& p, const ListView& v) {
    SetPen(p, Pen::Normal);
    GfxSetTextMode(p.gfx, kModeReplace);
    CloseBoxToKey(p, kDirKey, v.box);
}

void NoFilesFound(Program& p) {
    ClearPromptLine(p);
    SetPen(p, Pen::Highlight);
    GfxDrawString(p.gfx, "No Files Found!");
    MessageBox(p, "");
    SetPen(p, Pen::Normal);
}

}  // namespace

void DirectoryList(Program& p, const char* pattern, FileLoader loader) {
    const std::string listed = DirectoryPattern(DataPathText(p), pattern);
    if (!DriveReady(p, listed, FileUse::Read)) {
        DriveNotReadyMessage(p);
        return;
    }
    ListView v;
    v.files.resize(kMaxListedFiles);
    // The vector gets its full size first because the listing fills it in place, and is then cut
    // to the returned count, on which Count() and the paging rely.
    v.files.resize(static_cast<size_t>(GfxListFiles(p.frame.drives, listed.c_str(), v.files)));
    if (v.files.empty()) {
        NoFilesFound(p);
        return;
    }
    v.box = BoxRect(kListX, kListY, kListWidthChars, std::min(v.Count(), kListRowsPerPage));
    SetPen(p, Pen::Axis3);
    OpenBoxFromKey(p, kDirKey, v.box);
    GfxSetTextMode(p.gfx, kModeInvert);
    DrawPage(p, v);
    for (;;) {
        GfxEvent key;
        ReadKey(p, kWait, key);
        if (key.scanCode == kScanEsc) {
            CloseList(p, v);
            return;
        }
        if (key.scanCode == kScanEnter) {
            // The message of a refused name or a failed probe is drawn in the normal text mode.
            GfxSetTextMode(p.gfx, kModeReplace);
            const auto fullName = FileNameFromList(p, v.Selected().diskName, pattern);
            // The box closes whether or not the name was accepted, and before the loader starts to
            // draw.
            CloseList(p, v);
            if (fullName) {
                loader(p, *fullName);
            }
            return;
        }
        if (key.scanCode != kScanUp && key.scanCode != kScanDown) {
            continue;
        }
        // Must come before the move, while selection still names the highlighted row.
        ToggleHighlight(p, v.box, v.selection);
        const Moved moved = key.scanCode == kScanUp ? MoveUp(p, v) : MoveDown(p, v);
        if (moved == Moved::InPlace) {
            ToggleHighlight(p, v.box, v.selection);
        }
    }
}

std::string ListDateText(uint16_t dateWord) {
    // Day is in bits 0 to 4, month in bits 5 to 8, years since 1980 above them. 0x106F gives day
    // 15, month 3 and 8 + 80 = 88, shown as " 3/15/88"; a year field of 46 gives 126, shown as 26.
    const int month = (dateWord >> 5) & 15;
    const int day = dateWord & 31;
    const int year = ((dateWord >> 9) & 127) + 80;
    char text[16];
    std::snprintf(text, sizeof text, "%2d/%2d/%02d", month, day, year % 100);
    return text;
}
