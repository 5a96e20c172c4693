/*
 * Draws pop-up boxes over the plot screen and lets the user pick an entry in them. Opening a box
 * saves the pixels it will cover on the stack in p.boxes.stack, zooms a frame out of the origin
 * and paints the box; closing pops the stack and zooms back. Saves and restores must pair up, last
 * in first out, with the same rectangle for both, as the stack does not store it. An area that
 * finds no room still takes its place in that order and is redrawn on closing.
 */
#include "settings/boxes.h"

#include <stdexcept>
#include <string>

#include "display/plot.h"
#include "frame/keys.h"
#include "frame/menus.h"
#include "frame/read_key.h"
#include "frame/screen.h"

namespace {

constexpr int kZoomSteps = 5;
// Counted on top of the image size, so that a slot holding an image is never of size 0, the mark
// of an unsaved area.
constexpr int32_t kSaveSlack = 32;

GfxRect Rect(int x0, int y0, int x1, int y1) {
    GfxRect r;
    GfxSetRect(r, x0, y0, x1, y1);
    return r;
}

// Frames the intermediate rectangles at one to four fifths of the way from `from` to `to`, each
// shown for one clock tick and removed again by drawing it a second time in exclusive-or.
void Zoom(Program& p, const GfxRect& from, const GfxRect& to) {
    // Integer division drops the remainder: from x0 = 0 to 103 the step is 20, and the four frames
    // stand at 20, 40, 60 and 80. The target itself is not framed.
    const int dx0 = (to.x0 - from.x0) / kZoomSteps;
    const int dy0 = (to.y0 - from.y0) / kZoomSteps;
    const int dx1 = (to.x1 - from.x1) / kZoomSteps;
    const int dy1 = (to.y1 - from.y1) / kZoomSteps;
    GfxSetPenMode(p.gfx, kModeXor);
    GfxRect work = from;
    for (int step = 1; step < kZoomSteps; ++step) {
        work = Rect(work.x0 + dx0, work.y0 + dy0, work.x1 + dx1, work.y1 + dy1);
        GfxFrameRect(p.gfx, work);
        Delay(p, 0.05f);
        GfxFrameRect(p.gfx, work);
    }
    GfxSetPenMode(p.gfx, kModeReplace);
}

// An area that could not be saved is given back by drawing the plot screen again.
void RedrawCovered(Program& p, const GfxRect& r) {
    GfxEraseRect(p.gfx, r);
    RedrawPlot(p);
    DrawMenuBar(p);
}

// While areas are counted above the slots nothing fits, since a slot filled then would be popped
// in the wrong order. With nextByte at 1 the largest size accepted is 39,998.
bool Fits(const SaveStack& s, int32_t size) {
    return s.unsavedAbove == 0 && s.nextSlot <= kSaveSlots && s.nextByte + size < kSaveBufferSize;
}

// Notes an area without its pixels: as a slot of size 0 while one is free, else as a count.
// nextByte stays put, so a smaller area opened later can still be saved.
void PushUnsaved(Program& p) {
    SaveStack& s = p.boxes.stack;
    if (s.unsavedAbove > 0 || s.nextSlot > kSaveSlots) {
        ++s.unsavedAbove;
        return;
    }
    s.start[s.nextSlot] = s.nextByte;
    s.size[s.nextSlot] = 0;
    ++s.nextSlot;
}

}  // namespace

// For 20 characters and 4 rows the box measures 195 by 80, and the last row of ItemRect ends 10
// above its lower edge.
GfxRect BoxRect(int x, int y, int widthChars, int rows) {
    return Rect(x, y, x + 9 * widthChars + 15, y + 15 * rows + 20);
}

GfxRect KeyLabelRect(Program& p, int key) {
    const int left = 90 * (key - 1);
    p.boxes.highlight = Rect(left, 3, left + 80, 13);
    return p.boxes.highlight;
}

GfxRect ItemRect(const GfxRect& box, int index) {
    return Rect(box.x0 + 12, box.y0 + 15 * index + 10, box.x1 - 12, box.y0 + 15 * index + 25);
}

void SaveArea(Program& p, const GfxRect& r) {
    SaveStack& s = p.boxes.stack;
    const int32_t size = GfxImageSize(p.gfx, r) + kSaveSlack;
    if (!Fits(s, size)) {
        // If this returns, the box opens all the same, with its area noted as unsaved.
        ConfirmQuit(p);
        ClearPromptLine(p);
        DrawMenuBar(p);
        PushUnsaved(p);
        return;
    }
    s.start[s.nextSlot] = s.nextByte;
    s.size[s.nextSlot] = size;
    GfxSaveImage(p.gfx, r, s.buffer.data() + (s.nextByte - 1));
    s.nextByte += size;
    ++s.nextSlot;
}

void RestoreArea(Program& p, const GfxRect& r) {
    SaveStack& s = p.boxes.stack;
    // The counted areas were opened last, so they are closed before any slot is popped.
    if (s.unsavedAbove > 0) {
        --s.unsavedAbove;
        RedrawCovered(p, r);
        return;
    }
    if (s.nextSlot <= 1) {
        throw std::logic_error("RestoreArea without a saved area");
    }
    --s.nextSlot;
    s.nextByte = s.start[s.nextSlot];
    if (s.size[s.nextSlot] == 0) {
        RedrawCovered(p, r);
        return;
    }
    GfxRestoreImage(p.gfx, r, s.buffer.data() + (s.nextByte - 1));
}

void DrawBox(Program& p, const GfxRect& box) {
    GfxPaintRect(p.gfx, box);
    // The frames invert the fill just painted, so the fill has to come first.
    GfxSetPenMode(p.gfx, kModeInvert);
    GfxRect inner = box;
    GfxInsetRect(inner, 6, 4);
    GfxFrameRect(p.gfx, inner);
    GfxFrameRect(p.gfx, box);
    GfxSetPenMode(p.gfx, kModeReplace);
}

void OpenBox(Program& p, const GfxRect& origin, const GfxRect& box) {
    // Must come before the box is painted, or closing would bring the box itself back.
    SaveArea(p, box);
    GfxInvertRect(p.gfx, origin);
    Zoom(p, origin, box);
    GfxInvertRect(p.gfx, origin);
    DrawBox(p, box);
}

void CloseBox(Program& p, const GfxRect& box, const GfxRect& origin) {
    GfxInvertRect(p.gfx, origin);
    RestoreArea(p, box);
    Zoom(p, box, origin);
    GfxInvertRect(p.gfx, origin);
}

// The origin is a copy of the label's rectangle, so later changes to the highlight do not move it.
void OpenBoxFromKey(Program& p, int key, const GfxRect& box) {
    OpenBox(p, KeyLabelRect(p, key), box);
}

void CloseBoxToKey(Program& p, int key, const GfxRect& box) {
    CloseBox(p, box, KeyLabelRect(p, key));
}

void ToggleHighlight(Program& p, const GfxRect& box, int index) {
    p.boxes.highlight = ItemRect(box, index);
    GfxInvertRect(p.gfx, p.boxes.highlight);
}

namespace {

void DrawEntries(Program& p, const GfxRect& box, const char* texts, int stride, int maxIndex) {
    GfxSetTextMode(p.gfx, kModeInvert);
    for (int i = 0; i <= maxIndex; ++i) {
        const char* entry = texts + static_cast<ptrdiff_t>(i) * stride;
        int length = 0;
        while (length < stride && entry[length] != '\0') {
            ++length;
        }
        GfxMoveTo(p.gfx, box.x0 + 12, box.y0 + 15 * i + 21);
        GfxDrawStringPart(p.gfx, entry, 0, length);
    }
    GfxSetTextMode(p.gfx, kModeReplace);
}

}  // namespace

// With Skip the entries and the lit row must already be on the screen, as a move begins by putting
// that row out. Esc does not put `current` back, so p.cancel is what tells a pick from a cancelled
// walk.
void ListSelect(Program& p, const GfxRect& box, const char* texts, int stride, int maxIndex,
                int& current, ListDraw draw, const std::function<void(int)>& onMove) {
    // An index outside the list (a counter value no entry stands for) starts at the first entry.
    if (current > maxIndex || current < 0) {
        current = 0;
    }
    p.cancel = false;
    auto moved = [&] {
        ToggleHighlight(p, box, current);
        if (onMove) {
            onMove(current);
        }
    };
    if (draw == ListDraw::Draw) {
        DrawEntries(p, box, texts, stride, maxIndex);
        moved();
    }
    for (;;) {
        GfxEvent key;
        ReadKey(p, kWait, key);
        switch (key.scanCode) {
            case kScanUp:
                ToggleHighlight(p, box, current);
                current = current - 1 < 0 ? maxIndex : current - 1;
                moved();
                break;
            case kScanDown:
                ToggleHighlight(p, box, current);
                current = current + 1 > maxIndex ? 0 : current + 1;
                moved();
                break;
            case kScanHome:
                ToggleHighlight(p, box, current);
                current = 0;
                moved();
                break;
            case kScanEnter:
                // Set again because after Skip and an immediate Enter no move has set it.
                p.boxes.highlight = ItemRect(box, current);
                return;
            case kScanEsc:
                p.cancel = true;
                return;
            default:
                break;
        }
    }
}
