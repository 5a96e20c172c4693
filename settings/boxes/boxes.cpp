/*
 * Opens and closes pop-up boxes over a stack of saved screen areas kept in p.boxes.stack. Opening
 * saves the area, zooms a frame out of the origin and draws the box; closing restores the area and
 * zooms back. Boxes must be closed in the reverse order of opening, each with the rectangle it was
 * opened with. Redrawing the screen and asking whether to quit go through callbacks in p.calls,
 * which may be unset.
 */
#include "settings/boxes/boxes.h"

#include <stdexcept>
#include <string>

#include "frame/screen/screen.h"

namespace {

constexpr int kZoomSteps = 5;
constexpr int32_t kSaveSlack = 32;

GfxRect Rect(int x0, int y0, int x1, int y1) {
    GfxRect r;
    GfxSetRect(r, x0, y0, x1, y1);
    return r;
}

// Frames the intermediate rectangles at one to four fifths of the way from `from` to `to`, each
// shown for one clock tick and removed again by drawing it a second time in exclusive-or.
void Zoom(Program& p, const GfxRect& from, const GfxRect& to) {
    const int dx0 = (to.x0 - from.x0) / kZoomSteps;
    const int dy0 = (to.y0 - from.y0) / kZoomSteps;
    const int dx1 = (to.x1 - from.x1) / kZoomSteps;
    const int dy1 = (to.y1 - from.y1) / kZoomSteps;
    GfxSetPenMode(p.gfx, kModeXor);
    GfxRect work = from;
    // The loop stops one step short of the target: a move of 50 is framed at 10, 20, 30 and 40.
    for (int step = 1; step < kZoomSteps; ++step) {
        work = Rect(work.x0 + dx0, work.y0 + dy0, work.x1 + dx1, work.y1 + dy1);
        GfxFrameRect(p.gfx, work);
        Delay(p.gfx, 0.05f);
        // Exclusive-or undoes itself only on the same rectangle, so `work` must not change between
        // the two calls.
        GfxFrameRect(p.gfx, work);
    }
    GfxSetPenMode(p.gfx, kModeReplace);
}

// An area that could not be saved is given back by drawing the plot screen again.
void RedrawCovered(Program& p, const GfxRect& r) {
    GfxEraseRect(p.gfx, r);
    if (p.calls.redrawScreen) {
        p.calls.redrawScreen();
    }
}

bool Fits(const SaveStack& s, int32_t size) {
    return s.unsavedAbove == 0 && s.nextSlot <= kSaveSlots && s.nextByte + size < kSaveBufferSize;
}

// A slot of size 0 keeps the area's place in the closing order; past the fourth slot a count does.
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

// On lack of room the area is still pushed, so the matching RestoreArea finds an entry to pop.
void SaveArea(Program& p, const GfxRect& r) {
    SaveStack& s = p.boxes.stack;
    const int32_t size = GfxImageSize(p.gfx, r) + kSaveSlack;
    if (!Fits(s, size)) {
        if (p.calls.confirmQuit) {
            p.calls.confirmQuit();
        }
        ClearPromptLine(p);
        DrawMenuBar(p);
        PushUnsaved(p);
        return;
    }
    s.start[s.nextSlot] = s.nextByte;
    s.size[s.nextSlot] = size;
    // Positions count from 1 and the array from 0, hence the subtraction: the first area starts at
    // position 1, element 0.
    GfxSaveImage(p.gfx, r, s.buffer.data() + (s.nextByte - 1));
    s.nextByte += size;
    ++s.nextSlot;
}

void RestoreArea(Program& p, const GfxRect& r) {
    SaveStack& s = p.boxes.stack;
    if (s.unsavedAbove > 0) {
        --s.unsavedAbove;
        RedrawCovered(p, r);
        return;
    }
    if (s.nextSlot <= 1) {
        throw std::logic_error("RestoreArea without a saved area");
    }
    --s.nextSlot;
    // Also frees the bytes, which the next save will overwrite.
    s.nextByte = s.start[s.nextSlot];
    if (s.size[s.nextSlot] == 0) {
        RedrawCovered(p, r);
        return;
    }
    GfxRestoreImage(p.gfx, r, s.buffer.data() + (s.nextByte - 1));
}

void OpenBox(Program& p, const GfxRect& origin, const GfxRect& box) {
    SaveArea(p, box);
    GfxInvertRect(p.gfx, origin);
    Zoom(p, origin, box);
    GfxInvertRect(p.gfx, origin);
    DrawBox(p, box);
}

// The origin stays inverted while the frames shrink towards it, and the second inversion gives it
// its former look.
void CloseBox(Program& p, const GfxRect& box, const GfxRect& origin) {
    GfxInvertRect(p.gfx, origin);
    RestoreArea(p, box);
    Zoom(p, box, origin);
    GfxInvertRect(p.gfx, origin);
}

void OpenBoxFromKey(Program& p, int key, const GfxRect& box) {
    OpenBox(p, KeyLabelRect(p, key), box);
}

void CloseBoxToKey(Program& p, int key, const GfxRect& box) {
    CloseBox(p, box, KeyLabelRect(p, key));
}

// A second call with the same box and index puts the row out again.
void ToggleHighlight(Program& p, const GfxRect& box, int index) {
    p.boxes.highlight = ItemRect(box, index);
    GfxInvertRect(p.gfx, p.boxes.highlight);
}
