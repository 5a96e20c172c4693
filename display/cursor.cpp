#include "display/cursor.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/keys.h"
#include "base/number_text.h"
#include "display/channels.h"
#include "display/field/text_field.h"
#include "display/plot.h"
#include "display/scale_menu.h"
#include "frame/dialogs/dialogs.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"

namespace {

constexpr char kCursorMessage[] = " F1 to Set Cal Points, F2 to Change Data ";
constexpr char kCalibrationPrompt[] = " Enter X value for This Point: ";
constexpr char kDataPrompt[] = " Enter Y value for this Point: ";
constexpr char kCountFormat[] = "(a3,f14.0,a1)";
constexpr char kRealFormat[] = "(a3,1p,e14.3,a1)";
constexpr char kReadoutGap[] = "   ";

constexpr int kFirstStep = 1;
constexpr int kStepGrowth = 5;
constexpr float kLargestStepFraction = 0.2f;

// The counts and the point number read out without decimals, every other channel in exponent
// form.
const char* ReadoutFormat(int channel) {
    return channel >= kChannelIndex && channel <= kChannelAMinusB ? kCountFormat : kRealFormat;
}

void ShowCursor(Program& p, int point) {
    DrawCursor(p, point);
    ShowReadout(p, point);
}

// A slot number from a damaged data file is never an index: anything but 1 is slot 0.
int NextSlot(const ScanState& s) {
    return s.nextCalPoint == 1 ? 1 : 0;
}

// Both calibration points on one point define no line: the second is refused there. The other
// slot counts once it has been filled (slot 0 is filled before slot 1).
bool OnTheOtherCalibrationPoint(const ScanState& s, int slot, int point) {
    const bool otherFilled = s.calibrationSet || slot == 1;
    return otherFilled && s.calPoint[static_cast<size_t>(1 - slot)] == point;
}

// F1: the x value of the point becomes the next calibration point.
void EnterCalibrationPoint(Program& p, int point) {
    ClearPromptLine(p);
    GfxDrawString(p.gfx, kCalibrationPrompt);
    float value = 0.0f;
    if (NumberField(p, value) != NumberStatus::NumberRead) {
        return;
    }
    switch (EnterCalibration(p, point, value)) {
        case CalibrationEntry::SamePoint:
            ShowInvalid(p);
            break;
        case CalibrationEntry::Rescaled:
            DrawCursor(p, point);  // the redraw erased it with the plot
            break;
        case CalibrationEntry::Taken:
            break;
    }
}

// F2: a new value for the point on the chosen trace.
void ChangeData(Program& p, int point, AxisChooser chooseAxis) {
    const int axis = chooseAxis(p);
    if (p.cancel) {
        return;
    }
    ClearPromptLine(p);
    GfxDrawString(p.gfx, kDataPrompt);
    float value = p.traces.values[axis][point];
    if (NumberField(p, value) != NumberStatus::NumberRead) {
        return;
    }
    ChangePointValue(p, axis, point, value);
    DrawCursor(p, point);
}

// Where a moving key takes the cursor; nothing for a key that does not move it.
std::optional<int> MovedPoint(uint8_t scan, int point, int step, const ScanState& s) {
    switch (scan) {
        case kScanRight:
            return std::min(point + step, static_cast<int>(s.lastVisible));
        case kScanLeft:
            return std::max(point - step, static_cast<int>(s.firstVisible));
        case kScanHome:
            return s.firstVisible;
        case kScanPgUp:
            return s.lastVisible;
        default:
            return std::nullopt;
    }
}

bool EndsMoving(uint8_t scan) {
    return scan == kScanEnter || (scan >= kScanF1 && scan <= kScanF10);
}

}  // namespace

CalibrationEntry EnterCalibration(Program& p, int point, float value) {
    ScanState& s = p.scan;
    const int slot = NextSlot(s);
    if (OnTheOtherCalibrationPoint(s, slot, point)) {
        return CalibrationEntry::SamePoint;
    }
    const bool wasSet = s.calibrationSet;
    s.calValue[static_cast<size_t>(slot)] = value;
    s.calPoint[static_cast<size_t>(slot)] = static_cast<int16_t>(point);
    s.nextCalPoint = static_cast<int16_t>((slot + 1) % 2);
    if (wasSet && AxisChannel(s, 3) == kChannelCal) {
        RecomputeTrace(s, p.data, p.traces, 3);
        RescaleAxis(p, 3);
        return CalibrationEntry::Rescaled;
    }
    if (s.nextCalPoint == 0) {
        s.calibrationSet = true;
    }
    return CalibrationEntry::Taken;
}

void ChangePointValue(Program& p, int axis, int point, float value) {
    p.traces.values[axis][point] = value;
    RedrawTraces(p);
}

int NextPointStep(int previousStep, int tickGap, int largestStep) {
    if (tickGap < kQuickKeyTicks) {
        return std::min(previousStep + kStepGrowth, largestStep);
    }
    return kFirstStep;
}

void DrawCursor(Program& p, int point) {
    const GfxPoint dot = DotPosition(p, point, 1);
    DrawZoomCursor(p, 3, dot.x - p.screen.plotInterior.x0);
}

void ShowReadout(Program& p, int point) {
    GfxMoveTo(p.gfx, 5, 13);
    for (int axis : {3, 1, 2}) {
        const int channel = AxisChannel(p.scan, axis);
        if (channel == kChannelNull) {
            continue;
        }
        const std::string text = FormatValues(ReadoutFormat(channel),
                                              {std::string_view(axis == 3 ? "X =" : "Y ="),
                                               static_cast<double>(p.traces.values[axis][point])});
        SetPen(p, AxisPen(axis));
        GfxDrawString(p.gfx, text.c_str());
        GfxDrawString(p.gfx, kReadoutGap);
    }
    SetPen(p, Pen::Normal);
}

uint8_t MoveCursor(Program& p, int& point, CursorReadout readout) {
    const int visibleSpan = p.scan.lastVisible - p.scan.firstVisible;
    const int largestStep =
        static_cast<int>(kLargestStepFraction * static_cast<float>(visibleSpan));
    int step = kFirstStep;
    std::optional<uint16_t> previousStamp;  // the first key moves by one point
    for (;;) {
        GfxEvent key;
        ReadKey(p, kWait, key);
        // Stamps are the low 16 bits of the clock tick, so the gap is taken modulo 65536.
        step = previousStamp
                   ? NextPointStep(step, static_cast<uint16_t>(key.stamp - *previousStamp),
                                   largestStep)
                   : kFirstStep;
        previousStamp = key.stamp;
        if (key.scanCode == kScanEsc) {
            DrawCursor(p, point);
            p.cancel = true;
            return key.scanCode;
        }
        if (EndsMoving(key.scanCode)) {
            return key.scanCode;
        }
        if (const std::optional<int> moved = MovedPoint(key.scanCode, point, step, p.scan)) {
            DrawCursor(p, point);
            point = *moved;
            DrawCursor(p, point);
            if (readout == CursorReadout::Show) {
                ShowReadout(p, point);
            }
        }
    }
}

void CursorMode(Program& p, AxisChooser chooseAxis) {
    MessageBox(p, kCursorMessage);
    FindVisibleRange(p.scan, p.traces);
    ClearPromptLine(p);
    if (p.scan.firstVisible > p.scan.lastVisible) {
        Beep(p.host);
        return;
    }
    int point = (p.scan.firstVisible + p.scan.lastVisible) / 2;
    p.cancel = false;
    ShowCursor(p, point);
    for (;;) {
        const uint8_t key = MoveCursor(p, point);
        if (p.cancel) {
            return;
        }
        if (key == FunctionKeyScan(1)) {
            EnterCalibrationPoint(p, point);
        } else if (key == FunctionKeyScan(2)) {
            ChangeData(p, point, chooseAxis);
        }
        // Esc in an entry or in the axis choice gives up that step only: the cursor stays.
        p.cancel = false;
        ClearPromptLine(p);
        ShowReadout(p, point);
    }
}
