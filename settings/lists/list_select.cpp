/*
 * Runs a selection list in a box: it draws the entries if asked, then waits for keys until Enter
 * or Esc ends the loop. The choice goes back through `current`, and p.cancel tells whether it
 * counts. Each move calls ToggleHighlight on the entry being left before `current` changes and on
 * the new one after, so the two calls must stay paired.
 */
#include "settings/lists/list_select.h"

#include "base/keys.h"
#include "frame/keyboard/read_key.h"

namespace {

void DrawEntries(Program& p, const GfxRect& box, const char* texts, int stride, int maxIndex) {
    GfxSetTextMode(p.gfx, kModeInvert);
    for (int i = 0; i <= maxIndex; ++i) {
        const char* entry = texts + static_cast<ptrdiff_t>(i) * stride;
        int length = 0;
        // Bounded by the stride too, so an entry that fills its whole slot needs no NUL.
        while (length < stride && entry[length] != '\0') {
            ++length;
        }
        GfxMoveTo(p.gfx, box.x0 + 12, box.y0 + 15 * i + 21);
        GfxDrawStringPart(p.gfx, entry, 0, length);
    }
    GfxSetTextMode(p.gfx, kModeReplace);
}

}  // namespace

void ListSelect(Program& p, const GfxRect& box, const char* texts, int stride, int maxIndex,
                int& current, ListDraw draw, const std::function<void(int)>& onMove,
                const std::function<void(const GfxEvent&)>& onOtherKey) {
    // An index outside the list (a counter value no entry stands for) starts at the first entry.
    if (current > maxIndex || current < 0) {
        current = 0;
    }
    p.cancel = false;
    // Run after `current` has changed, so that the highlight and onMove both get the new index.
    auto moved = [&] {
        ToggleHighlight(p, box, current);
        if (onMove) {
            onMove(current);
        }
    };
    // With Skip nothing is drawn and onMove is not called until the first move.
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
                // maxIndex is the last index, not the count: with 3, Up from 0 goes to 3 and Down
                // from 3 to 0.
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
                p.boxes.highlight = ItemRect(box, current);
                return;
            case kScanEsc:
                // `current` keeps the entry last moved to, so the caller must look at p.cancel
                // before using it.
                p.cancel = true;
                return;
            default:
                if (onOtherKey) {
                    onOtherKey(key);
                }
                break;
        }
    }
}
