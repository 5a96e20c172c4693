#include "display/scale_menu.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/keys.h"
#include "display/axis_labels.h"
#include "display/display_setup.h"
#include "display/field/text_field.h"
#include "display/plot.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"

namespace {

constexpr char kAxisPrompt[] = "F1: Left Channel   F2:Right Channel   F3:X Axis";
constexpr char kActionPrompt[] = "F1: Enter Values   F2: Zoom   F3: AutoScale";
constexpr char kMinPrompt[] = "Enter Min Value: ";
constexpr char kMaxPrompt[] = "  Enter Max Value: ";
constexpr char kZoomPrompt[] = " F1: Zoom In    F2: Zoom Out";

constexpr Pen kCursorPen = Pen::Highlight;
constexpr int kXCursorDotGap = 3;
constexpr int kYCursorDotGap = 5;

GfxEvent WaitKey(Program& p) {
    GfxEvent key;
    ReadKey(p, kWait, key);
    return key;
}

using AxisAction = void (*)(Program&, int axis);
constexpr FunctionKeyTable<AxisAction> kAxisActions{EnterRange, Zoom,    RescaleAxis, nullptr,
                                                    nullptr,    nullptr, nullptr,     nullptr};

// The axis' action prompt until Esc; every action brings the prompt back.
void AxisActions(Program& p, int axis) {
    for (;;) {
        SetPen(p, AxisPen(axis));
        ClearPromptLine(p);
        GfxDrawString(p.gfx, kActionPrompt);
        const uint8_t scan = WaitKey(p).scanCode;
        if (scan == kScanEsc) {
            return;
        }
        const std::optional<size_t> entry = FunctionKeyEntry(scan);
        if (entry && kAxisActions[*entry]) {
            kAxisActions[*entry](p, axis);
        }
    }
}

// One end of the range: false when the entry was left with Esc.
bool EnterRangeEnd(Program& p, const char* prompt, float& value) {
    GfxDrawString(p.gfx, prompt);
    return NumberField(p, value) != NumberStatus::Cancelled;
}

size_t AxisIndex(int axis) {
    return static_cast<size_t>(axis - 1);
}

// Where the cursor lies as a fraction of the range from its lower end; the vertical axes count
// their pixels from the top, where the upper end is.
float CursorFraction(int axis, int position, int extent) {
    const int fromLower = axis == 3 ? position : extent - position;
    return static_cast<float>(fromLower) / static_cast<float>(extent);
}

enum class ZoomKey { Move, Leave, ZoomIn, ZoomOut, Other };

// The arrow keys that move the cursor towards the larger and the smaller pixel numbers.
struct ArrowKeys {
    uint8_t increase;
    uint8_t decrease;
};

ArrowKeys ArrowKeysOf(int axis) {
    return axis == 3 ? ArrowKeys{kScanRight, kScanLeft} : ArrowKeys{kScanDown, kScanUp};
}

ZoomKey ClassifyZoomKey(int axis, uint8_t scan) {
    const ArrowKeys arrows = ArrowKeysOf(axis);
    if (scan == arrows.increase || scan == arrows.decrease || scan == kScanHome ||
        scan == kScanPgUp) {
        return ZoomKey::Move;
    }
    if (scan == kScanEsc) {
        return ZoomKey::Leave;
    }
    if (scan == FunctionKeyScan(1)) {
        return ZoomKey::ZoomIn;
    }
    return scan == FunctionKeyScan(2) ? ZoomKey::ZoomOut : ZoomKey::Other;
}

// The cursor's new position for a moving key.
int MovedPosition(int axis, uint8_t scan, int position, int step, int extent) {
    if (scan == kScanHome) {
        return 0;
    }
    if (scan == kScanPgUp) {
        return extent;
    }
    return scan == ArrowKeysOf(axis).increase ? std::min(position + step, extent)
                                              : std::max(position - step, 0);
}

struct ZoomCursor {
    int axis;
    int extent;
    int position;
    CursorPace pace;
};

// Moves the cursor with the keys that move it and returns the first key that does not.
ZoomKey MoveUntilAction(Program& p, ZoomCursor& cursor) {
    for (;;) {
        const GfxEvent key = WaitKey(p);
        const int step = cursor.pace.Next(key.stamp);
        const ZoomKey kind = ClassifyZoomKey(cursor.axis, key.scanCode);
        if (kind == ZoomKey::Other) {
            continue;
        }
        if (kind != ZoomKey::Move) {
            return kind;
        }
        DrawZoomCursor(p, cursor.axis, cursor.position);
        cursor.position =
            MovedPosition(cursor.axis, key.scanCode, cursor.position, step, cursor.extent);
        DrawZoomCursor(p, cursor.axis, cursor.position);
    }
}

// Whether the range's tick step is at least the distance from one real to the next at its larger
// end: finer labels would tell apart values the data cannot hold.
bool Resolved(AxisRange range) {
    const float larger = std::max(std::fabs(range.min), std::fabs(range.min + range.span));
    const float spacing = std::nextafter(larger, std::numeric_limits<float>::infinity()) - larger;
    return TickStep(range.span) >= spacing;
}

void ZoomAbout(Program& p, const ZoomCursor& cursor, ZoomDirection direction) {
    ZoomAxis(p, cursor.axis, CursorFraction(cursor.axis, cursor.position, cursor.extent),
             direction);
}

}  // namespace

int NextCursorStep(int previousStep, int tickGap) {
    if (tickGap < kQuickKeyTicks) {
        return std::min(previousStep + kCursorStepGrowth, kLargestCursorStep);
    }
    return kFirstCursorStep;
}

int CursorPace::Next(uint16_t stamp) {
    // Stamps are the low 16 bits of the clock tick, so the gap is taken modulo 65536.
    step = lastStamp ? NextCursorStep(step, static_cast<uint16_t>(stamp - *lastStamp))
                     : kFirstCursorStep;
    lastStamp = stamp;
    return step;
}

AxisRange ZoomedRange(AxisRange range, float fraction, ZoomDirection direction) {
    const float centre = range.min + range.span * fraction;
    const float span = direction == ZoomDirection::In ? range.span / 2 : range.span * 2;
    const AxisRange zoomed{centre - 0.5f * span, span};
    // Zooming past what a real can hold (or down to no span at all), or to ticks finer than the
    // reals at the range's ends can differ by, keeps the range it had.
    const bool holds = span > 0 && std::isfinite(zoomed.min) && std::isfinite(zoomed.min + span);
    return holds && Resolved(zoomed) ? zoomed : range;
}

void ZoomAxis(Program& p, int axis, float fraction, ZoomDirection direction) {
    const size_t i = AxisIndex(axis);
    const AxisRange zoomed =
        ZoomedRange(AxisRange{p.scan.axisMin[i], p.scan.axisSpan[i]}, fraction, direction);
    p.scan.axisMin[i] = zoomed.min;
    p.scan.axisSpan[i] = zoomed.span;
    ApplyRange(p, axis);
}

int ZoomExtent(const Program& p, int axis) {
    const GfxRect& r = p.screen.plotInterior;
    return axis == 3 ? r.x1 - r.x0 : r.y1 - r.y0;
}

void DrawZoomCursor(Program& p, int axis, int position) {
    const GfxRect& r = p.screen.plotInterior;
    BeginDevicePixels(p);
    GfxSetPenMode(p.gfx, kModeXor);
    SetPen(p, kCursorPen);
    if (axis == 3) {
        for (int y = r.y0; y <= r.y1; y += kXCursorDotGap) {
            GfxPlotPoint(p.gfx, r.x0 + position, y);
        }
    } else {
        for (int x = r.x0; x <= r.x1; x += kYCursorDotGap) {
            GfxPlotPoint(p.gfx, x, r.y0 + position);
        }
    }
    GfxSetPenMode(p.gfx, kModeReplace);
    SetPen(p, Pen::Normal);
    EndDevicePixels(p);
}

void ScaleMenu(Program& p) {
    for (;;) {
        SetPen(p, Pen::Normal);
        ClearPromptLine(p);
        GfxDrawString(p.gfx, kAxisPrompt);
        const int axis = ReadAxisKey(p);
        if (axis == 0) {
            return;
        }
        AxisActions(p, axis);
    }
}

void EnterRange(Program& p, int axis) {
    const size_t i = AxisIndex(axis);
    for (;;) {
        // An entry left empty keeps the end the range had.
        float min = p.scan.axisMin[i];
        float max = p.scan.axisMin[i] + p.scan.axisSpan[i];
        ClearPromptLine(p);
        if (!EnterRangeEnd(p, kMinPrompt, min) || !EnterRangeEnd(p, kMaxPrompt, max)) {
            return;
        }
        if (RangeFits(min, max)) {
            SetRange(p, axis, min, max);
            return;
        }
        ShowInvalid(p);
    }
}

// A range wider than a real can hold (say -3E38 to 3E38) is refused like a reversed one.
bool RangeFits(float min, float max) {
    return max > min && std::isfinite(max - min);
}

void SetRange(Program& p, int axis, float min, float max) {
    const size_t i = AxisIndex(axis);
    p.scan.axisMin[i] = min;
    p.scan.axisSpan[i] = max - min;
    ApplyRange(p, axis);
}

void Zoom(Program& p, int axis) {
    ClearPromptLine(p);
    GfxDrawString(p.gfx, kZoomPrompt);
    const int extent = ZoomExtent(p, axis);
    ZoomCursor cursor{axis, extent, extent / 2, CursorPace{}};
    DrawZoomCursor(p, axis, cursor.position);
    for (;;) {
        const ZoomKey action = MoveUntilAction(p, cursor);
        if (action == ZoomKey::Leave) {
            DrawZoomCursor(p, axis, cursor.position);
            return;
        }
        ZoomAbout(p, cursor, action == ZoomKey::ZoomIn ? ZoomDirection::In : ZoomDirection::Out);
        // Redrawing the traces erased the cursor with the plot interior.
        cursor.position = extent / 2;
        DrawZoomCursor(p, axis, cursor.position);
    }
}
