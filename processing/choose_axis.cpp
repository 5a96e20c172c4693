/*
 * Settles the axis from the scan's channel assignments when they leave no choice, and otherwise
 * reads keys until one decides.
 */
#include "processing/choose_axis.h"

#include "base/keys.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"

namespace {

constexpr char kAxisPrompt[] = " F1: Left Axis       F2: Right Axis";

bool ShowsChannel(const Program& p, int axis) {
    // Axes count from 1, the array from 0: axis 2 reads element 1.
    return p.scan.axisChannel[static_cast<size_t>(axis - 1)] != 0;
}

}  // namespace

int ChooseAxis(Program& p) {
    p.cancel = false;
    const bool left = ShowsChannel(p, 1);
    const bool right = ShowsChannel(p, 2);
    if (!left || !right) {
        return right ? 2 : 1;
    }
    ClearPromptLine(p);
    GfxDrawString(p.gfx, kAxisPrompt);
    // Any other key is ignored and the next one read.
    for (;;) {
        GfxEvent key;
        ReadKey(p, kWait, key);
        if (key.scanCode == kScanEsc) {
            p.cancel = true;
            // Not an axis number, so callers must test the cancel flag before using it.
            return 0;
        }
        if (key.scanCode == FunctionKeyScan(1)) {
            return 1;
        }
        if (key.scanCode == FunctionKeyScan(2)) {
            return 2;
        }
    }
}
