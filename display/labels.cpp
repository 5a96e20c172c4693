#include "display/labels.h"

#include <cstdlib>

#include "base/keys.h"
#include "common/text_field.h"
#include "display/plot.h"
#include "frame/dialogs/dialogs.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"
#include "frame/state/screen_layout.h"

namespace {

constexpr char kLabelMessage[] = " Type <Esc> to Leave Label Mode ";
constexpr int kStartCells = 10;
constexpr int kIdleMilliseconds = 5;
// Leaving erases down to this many pixels above the plot interior.
constexpr int kBandGap = 3;

struct Cell {
    int width;
    int height;
};

Cell CellOf(Program& p) {
    return Cell{GfxCharMetric(p.gfx, kMetricCellWidth), GfxCharMetric(p.gfx, kMetricLineHeight)};
}

bool IsKeypadKey(uint8_t scan) {
    return scan >= kScanHome && scan <= kScanPgDn;
}

// The keypad lies around keypad 5: a key's distance from it in scan codes gives the cell and
// line it moves by. Keypad 5, - and + do not move.
void MoveByKeypad(Program& p, uint8_t scan, const Cell& cell) {
    const int c = scan - kScanKp5;
    int dx = (c % 2) * cell.width;
    if (std::abs(c) == 3) {
        dx = -dx;
    }
    const int dy = (c / 3) * cell.height;
    GfxMoveBy(p.gfx, dx, dy);
}

// Blanks the cell left of the pen and leaves the pen there, with no stop at the starting cell.
void BlankCellToTheLeft(Program& p) {
    StepBack(p.gfx);
    GfxDrawChar(p.gfx, ' ');
    StepBack(p.gfx);
}

// Takes keys until Esc, with the underscore blinking at the pen.
void TypeLabels(Program& p, const Cell& cell) {
    UnderscoreCursor cursor;
    for (;;) {
        GfxEvent key;
        const bool got = ReadKey(p, kNoWait, key);
        // The key reader's own messages (a macro recording) may have gone back to layout
        // coordinates; the pen here moves in device pixels.
        BeginDevicePixels(p);
        cursor.Blink(p.gfx, key.stamp);
        if (!got) {
            p.host.RunErrand();
            p.host.Idle(kIdleMilliseconds);
            continue;
        }
        cursor.Hide(p.gfx);
        if (key.scanCode == kScanEsc) {
            return;
        }
        if (key.charCode == kCharBackspace) {
            BlankCellToTheLeft(p);
        } else if (IsKeypadKey(key.scanCode)) {
            MoveByKeypad(p, key.scanCode, cell);
        } else {
            GfxDrawChar(p.gfx, static_cast<char>(key.charCode));
        }
    }
}

// In device pixels: the menu strip and the band above the plot go, labels typed there with
// them; then the strip's frame, the notes and the traces come back.
void LeaveLabelMode(Program& p) {
    const GfxRect& screen = p.screen.screen;
    GfxRect band;
    GfxSetRect(band, screen.x0, screen.y0, screen.x1, p.screen.plotInterior.y0 - kBandGap);
    GfxEraseRect(p.gfx, band);
    EndDevicePixels(p);
    GfxFrameRect(p.gfx, kMenuStrip);
    // The band reaches the power-of-ten notes of the vertical axes; without them the labels of
    // those axes would read wrong by that power.
    DrawPowerOfTen(p, 1);
    DrawPowerOfTen(p, 2);
    RedrawTraces(p);
}

}  // namespace

void LabelMode(Program& p) {
    MessageBox(p, kLabelMessage);
    BeginDevicePixels(p);
    GfxRect strip = p.screen.menuInterior;  // the interior grown back to the frame
    GfxInsetRect(strip, -1, -1);
    GfxEraseRect(p.gfx, strip);
    const Cell cell = CellOf(p);
    GfxMoveTo(p.gfx, kStartCells * cell.width, kStartCells * cell.height);
    TypeLabels(p, cell);
    LeaveLabelMode(p);
}

LabelCells ScreenCells(Program& p) {
    GfxRect screen;
    GfxScreenRect(p.gfx, screen);
    const Cell cell = CellOf(p);
    return LabelCells{(screen.x1 - screen.x0 + 1) / cell.width,
                      (screen.y1 - screen.y0 + 1) / cell.height};
}

void TypeLabel(Program& p, int column, int row, std::string_view text) {
    BeginDevicePixels(p);
    const Cell cell = CellOf(p);
    GfxMoveTo(p.gfx, column * cell.width, row * cell.height);
    for (const char c : text) {
        GfxDrawChar(p.gfx, c);
    }
    EndDevicePixels(p);
}
