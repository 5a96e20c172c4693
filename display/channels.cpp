#include "display/channels.h"

#include <cstdint>

namespace {

// A scanned quantity: its value at point 1 plus one step per point after it.
float Stepped(float start, float step, int point) {
    return start + static_cast<float>(point - 1) * step;
}

// The difference is formed in 32 bits, wrapping as the counter's totals would, before it
// becomes a real; a real subtraction would lose the low digits of large totals.
float Difference(int32_t a, int32_t b) {
    const auto diff = static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    return static_cast<float>(diff);
}

float Ratio(int32_t a, int32_t b) {
    if (b == 0) {
        return static_cast<float>(a);
    }
    return static_cast<float>(a) / static_cast<float>(b);
}

// The straight line through the two calibration points, extended beyond them. Both points on
// the same point number define no line; the first calibration value is then taken everywhere.
float Calibrated(const ScanState& s, int point) {
    const int run = s.calPoint[1] - s.calPoint[0];
    if (run == 0) {
        return s.calValue[0];
    }
    const float rise = s.calValue[1] - s.calValue[0];
    return s.calValue[0] +
           static_cast<float>(point - s.calPoint[0]) * rise / static_cast<float>(run);
}

}  // namespace

int AxisChannel(const ScanState& s, int axis) {
    return s.axisChannel[axis - 1];
}

// Points 1 .. currentPoint - 1 are complete while a scan runs or before one has finished. After
// the last point of the last pass currentPoint stays at N (data files carry it that way), yet
// point N was acquired and plotted: so a scan that has finished -- not running, currentPoint at
// N -- counts all N points. currentPoint itself keeps its stored meaning.
int CompletePoints(const ScanState& s) {
    if (!s.scanRunning && s.pointsPerScan > 0 && s.currentPoint == s.pointsPerScan) {
        return s.pointsPerScan;
    }
    return s.currentPoint - 1;
}

float ChannelValue(const ScanState& s, const ScanData& data, int axis, int point) {
    const int32_t a = data.countsA[point];
    const int32_t b = data.countsB[point];
    switch (AxisChannel(s, axis)) {
        case kChannelA:
            return static_cast<float>(a);
        case kChannelB:
            return static_cast<float>(b);
        case kChannelAMinusB:
            return Difference(a, b);
        case kChannelAOverB:
            return Ratio(a, b);
        case kChannelDiscA:
        case kChannelDiscB:
        case kChannelDiscT: {
            const int k = AxisChannel(s, axis) - kChannelDiscA;
            return Stepped(s.scanDiscLevel[k], s.scanDiscStep[k], point);
        }
        case kChannelGateA:
        case kChannelGateB: {
            const int k = AxisChannel(s, axis) - kChannelGateA;
            return Stepped(s.scanGateDelay[k], s.scanGateStep[k], point);
        }
        case kChannelPort1:
        case kChannelPort2: {
            const int k = AxisChannel(s, axis) - kChannelPort1;
            return Stepped(s.scanPortLevel[k], s.scanPortStep[k], point);
        }
        case kChannelCal:
            return Calibrated(s, point);
        default:  // Index, and Null (which on the x axis places point i at i)
            return static_cast<float>(point);
    }
}

void RecomputeTrace(const ScanState& s, const ScanData& data, TraceValues& traces, int axis) {
    const int n = CompletePoints(s);
    for (int i = 1; i <= n; ++i) {
        traces.values[axis][i] = ChannelValue(s, data, axis, i);
    }
}

void StorePointValues(const ScanState& s, const ScanData& data, TraceValues& traces, int point) {
    traces.values[3][point] = ChannelValue(s, data, 3, point);
    for (int axis = 1; axis <= 2; ++axis) {
        if (AxisChannel(s, axis) != kChannelNull) {
            traces.values[axis][point] = ChannelValue(s, data, axis, point);
        }
    }
}

void CopyScanParameters(const InstrumentSettings& in, ScanState& s) {
    s.scanDiscLevel = in.discLevel;
    s.scanDiscStep = in.discStep;
    s.scanGateDelay = in.gateDelay;
    s.scanGateStep = in.gateDelayStep;
    s.scanPortLevel = in.portLevel;
    s.scanPortStep = in.portStep;
}

bool PointInXRange(const ScanState& s, const TraceValues& traces, int point) {
    const float x = traces.values[3][point];
    const float lower = s.axisMin[2];
    return lower <= x && x <= lower + s.axisSpan[2];
}

// With no complete point inside the x range, firstVisible is one past the complete points and
// lastVisible the last of them, so the range is empty.
void FindVisibleRange(ScanState& s, const TraceValues& traces) {
    const int n = CompletePoints(s);
    int first = 1;
    while (first <= n && !PointInXRange(s, traces, first)) {
        ++first;
    }
    int last = n;
    while (last >= first && !PointInXRange(s, traces, last)) {
        --last;
    }
    s.firstVisible = static_cast<int16_t>(first);
    s.lastVisible = static_cast<int16_t>(last);
}

void ClearAcquiredData(ScanData& data, TraceValues& traces) {
    data.countsA.fill(0);
    data.countsB.fill(0);
    for (auto& axis : traces.values) {
        axis.fill(0.0f);
    }
}
