#include "display/display_setup.h"

#include "base/keys.h"
#include "display/channels.h"
#include "display/plot.h"
#include "frame/dialogs/dialogs.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"
#include "settings/lists/list_select.h"

namespace {

constexpr char kAxisPrompt[] = "F1: Left Axis       F2: Right Axis      F3: X Axis";
constexpr char kNoCalibration[] = " No Calibration Chosen! ";

constexpr int kBoxX = 100;
constexpr int kBoxY = 56;
constexpr int kBoxWidthChars = 8;

// The box grows out of the label of F1, F3 or F5 for axis 1, 2 or 3.
int OriginKeyOf(int axis) {
    return 2 * axis - 1;
}

// Lets the user pick a channel for the axis in an open box. False when the list was left with
// Esc. "Cal" is refused until both calibration points exist; the list then goes on from it.
bool PickChannel(Program& p, const GfxRect& box, int axis, int& channel) {
    ListDraw draw = ListDraw::Draw;
    for (;;) {
        ListSelect(p, box, kChannelNames[0], kChannelNameStride, LastChannelOf(axis), channel,
                   draw);
        SetPen(p, Pen::Normal);
        if (p.cancel) {
            return false;
        }
        if (channel != kChannelCal || p.scan.calibrationSet) {
            return true;
        }
        MessageBox(p, kNoCalibration);
        draw = ListDraw::Skip;
    }
}

// A fit belongs to the data it was made on: it goes when its own axis or the x axis changes.
void DropStaleFit(Program& p, int axis) {
    if (p.fit.fitActive && (axis == 3 || p.fit.fitAxis == axis)) {
        p.fit.fitActive = false;
    }
}

void SetUpAxis(Program& p, int axis) {
    const int key = OriginKeyOf(axis);
    const GfxRect box = BoxRect(kBoxX, kBoxY, kBoxWidthChars, LastChannelOf(axis) + 1);
    SetPen(p, AxisPen(axis));
    OpenBoxFromKey(p, key, box);
    int channel = AxisChannel(p.scan, axis);
    if (!PickChannel(p, box, axis, channel)) {
        CloseBoxToKey(p, key, box);
        return;
    }
    CloseBoxToKey(p, key, box);
    ShowChannel(p, axis, channel);
}

}  // namespace

int LastChannelOf(int axis) {
    return axis == 3 ? kLastXChannel : kLastVerticalChannel;
}

void ShowChannel(Program& p, int axis, int channel) {
    p.scan.axisChannel[static_cast<size_t>(axis - 1)] = static_cast<int16_t>(channel);
    RecomputeTrace(p.scan, p.data, p.traces, axis);
    DropStaleFit(p, axis);
    RescaleAxis(p, axis);
}

int ReadAxisKey(Program& p) {
    for (;;) {
        GfxEvent key;
        ReadKey(p, kWait, key);
        if (key.scanCode == kScanEsc) {
            return 0;
        }
        for (int axis = 1; axis <= 3; ++axis) {
            if (key.scanCode == FunctionKeyScan(axis)) {
                return axis;
            }
        }
    }
}

void DisplaySetup(Program& p) {
    for (;;) {
        ClearPromptLine(p);
        GfxDrawString(p.gfx, kAxisPrompt);
        const int axis = ReadAxisKey(p);
        if (axis == 0) {
            return;
        }
        SetUpAxis(p, axis);
    }
}
