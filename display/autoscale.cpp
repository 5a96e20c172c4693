#include "display/autoscale.h"

#include <cmath>

#include "display/channels.h"

namespace {

constexpr float kDefaultMin = 0.0f;
constexpr float kDefaultSpan = 10.0f;
constexpr float kNoSpread = 1.0e-9f;
constexpr float kStartSmallest = 9.0e25f;
constexpr float kMarginFraction = 0.1f;

struct Extremes {
    float smallest = kStartSmallest;
    float largest = -kStartSmallest;
    bool any = false;
};

// The vertical axes scale to the points inside the x range only; the x axis to every point.
Extremes FindExtremes(const Program& p, int axis) {
    Extremes e;
    const int n = CompletePoints(p.scan);
    for (int i = 1; i <= n; ++i) {
        if (axis != 3 && !PointInXRange(p.scan, p.traces, i)) {
            continue;
        }
        const float v = p.traces.values[axis][i];
        e.smallest = std::fmin(e.smallest, v);
        e.largest = std::fmax(e.largest, v);
        e.any = true;
    }
    return e;
}

void SetRange(ScanState& s, int axis, float lower, float span) {
    s.axisMin[axis - 1] = lower;
    s.axisSpan[axis - 1] = span;
}

// Values without spread still get a range of some width: half the value either side, or -1 to
// 1 around zero.
void ScaleToConstant(ScanState& s, int axis, float v) {
    if (v == 0) {
        SetRange(s, axis, -1.0f, 2.0f);
    } else {
        SetRange(s, axis, v - std::fabs(0.5f * v), std::fabs(v));
    }
}

}  // namespace

void AutoScale(Program& p, int axis) {
    ScanState& s = p.scan;
    if (AxisChannel(s, axis) == kChannelIndex) {
        // The point numbers so far, or of the whole scan before the second point is in.
        const int last = s.currentPoint > 2 ? s.currentPoint - 1 : s.pointsPerScan - 1;
        SetRange(s, axis, 1.0f, static_cast<float>(last));
        return;
    }
    const Extremes e = FindExtremes(p, axis);
    if (!e.any) {
        SetRange(s, axis, kDefaultMin, kDefaultSpan);
        return;
    }
    const float range = e.largest - e.smallest;
    if (range < kNoSpread) {
        ScaleToConstant(s, axis, e.smallest);
        return;
    }
    const float margin = axis == 3 ? 0.0f : kMarginFraction * range;
    SetRange(s, axis, e.smallest - margin, 2 * margin + range);
}
