/*
 * Shows a modal message and runs the quit dialogue. The box's place is worked out apart from its
 * drawing, so both must agree on whether there is a text line above the key prompt. Quitting
 * doesn't return to its caller: graphics are left first, then the end of the program is raised
 * with its reason.
 */
#include "frame/dialogs/dialogs.h"

#include <algorithm>

#include "base/keys.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"
#include "frame/state/program_end.h"
#include "settings/boxes/boxes.h"

namespace {

constexpr char kPressAnyKey[] = " Press Any Key to Continue ";

}  // namespace

GfxRect MessageBoxRect(Program& p, const char* text) {
    Gfx& g = p.gfx;
    const int w1 = GfxStringWidth(g, text) + 20;
    const int w2 = GfxStringWidth(g, kPressAnyKey) + 20;
    const int width = std::max(w1, w2);
    const int h = GfxCharMetric(g, kMetricLineHeight);
    // A width of 20 is the margin alone, so the text is empty and only the key prompt gets a line.
    const int lines = w1 == 20 ? 1 : 2;
    GfxRect interior = kPlotFrame;
    GfxInsetRect(interior, 1, 1);
    const GfxPoint centre{static_cast<int16_t>((interior.x0 + interior.x1) / 2),
                          static_cast<int16_t>((interior.y0 + interior.y1) / 2)};
    GfxRect box;
    GfxCenterRect(centre, width, (lines + 1) * h, box);
    if (lines == 2) {
        box.y0 = static_cast<int16_t>(box.y0 - h);
    }
    // Only the size of the centred box survives: this shift puts its right and top edges in place.
    GfxOffsetRect(box, kLayoutSpace.x1 - box.x1, interior.y0 - box.y0);
    return box;
}

void MessageBox(Program& p, const char* text) {
    Gfx& g = p.gfx;
    const GfxRect box = MessageBoxRect(p, text);
    const int h = GfxCharMetric(g, kMetricLineHeight);
    const bool twoLines = GfxStringWidth(g, text) != 0;

    // The box opens out of a one-point rectangle at the pen and closes back into it, so the pen is
    // read before anything is drawn.
    int16_t penX = 0, penY = 0;
    GfxGetPen(g, penX, penY);
    GfxRect origin;
    GfxCenterRect(GfxPoint{penX, penY}, 1, 1, origin);
    SetPen(p, Pen::BoxBackground);
    OpenBox(p, origin, box);

    GfxSetPenColor(g, p.colours.Of(Pen::BoxText));
    GfxSetBackColor(g, p.colours.Of(Pen::BoxBackground));
    GfxSetTextAlign(g, 1, 0);
    const int d = (box.y1 - box.y0) / 3;
    const int cx = (box.x0 + box.x1) / 2;
    GfxMoveTo(g, cx, box.y1 - d);
    GfxDrawString(g, kPressAnyKey);
    if (twoLines) {
        GfxMoveTo(g, cx, box.y1 - d - h);
        GfxDrawString(g, text);
    }
    SetPen(p, Pen::Normal);
    SetNormalBackground(p);
    GfxSetTextAlign(g, 0, 0);

    GfxEvent key;
    ReadKey(p, kWait, key);
    CloseBox(p, box, origin);
}

void ConfirmQuit(Program& p) {
    ClearPromptLine(p);
    GfxDrawString(p.gfx, "Confirm:  ");
    SetPen(p, Pen::Highlight);
    GfxDrawString(p.gfx, "F1 Quit");
    SetPen(p, Pen::Axis1);
    GfxDrawString(p.gfx, "     Anything Else to Continue");
    GfxEvent key;
    ReadKey(p, kWait, key);
    // F1 never gets past this call; any other key goes on to restore the normal pen.
    if (key.scanCode == FunctionKeyScan(1)) {
        QuitProgram(p);
    }
    SetPen(p, Pen::Normal);
}

void QuitProgram(Program& p, EndReason reason) {
    LeaveGraphics(p);
    GfxStopEvents(p.gfx);
    EndProgram(reason, {kEndOfProgramLine});
}
