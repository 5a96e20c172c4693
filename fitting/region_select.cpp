#include "fitting/region_select.h"

#include <utility>

#include "base/keys.h"
#include "display/channels.h"
#include "display/cursor.h"
#include "frame/dialogs/dialogs.h"
#include "frame/screen/screen.h"

namespace {

constexpr char kSelectPrompt[] = " Select Region";
constexpr char kInvalidBoundaries[] = " Invalid Boundaries!  Select Region";

// Moves the cursor from `point` until Enter: a function key that ends moving is passed over.
// False on Esc, which removes the cursor.
bool PickPoint(Program& p, int& point) {
    p.cancel = false;
    DrawCursor(p, point);
    for (;;) {
        const uint8_t key = MoveCursor(p, point, CursorReadout::None);
        if (p.cancel) {
            return false;
        }
        if (key == kScanEnter) {
            return true;
        }
    }
}

}  // namespace

std::optional<Region> SelectRegion(Program& p) {
    ClearPromptLine(p);
    GfxDrawString(p.gfx, kSelectPrompt);
    FindVisibleRange(p.scan, p.traces);
    int lo = (p.scan.firstVisible + p.scan.lastVisible) / 2;
    if (!PickPoint(p, lo)) {
        return std::nullopt;
    }
    int hi = (lo + p.scan.lastVisible) / 2;
    if (!PickPoint(p, hi)) {
        DrawCursor(p, lo);
        return std::nullopt;
    }
    if (hi < lo) {
        std::swap(lo, hi);
    }
    if (hi == lo || lo < 1 || hi > CompletePoints(p.scan)) {
        // Two lines on one point have already removed each other.
        if (hi != lo) {
            DrawCursor(p, lo);
            DrawCursor(p, hi);
        }
        MessageBox(p, kInvalidBoundaries);
        p.cancel = true;
        return std::nullopt;
    }
    return Region{lo, hi};
}
