#include "fitting/region_statistics.h"

RegionStatistics ComputeRegionStatistics(const TraceValues& traces, int axis, int lo, int hi) {
    const auto& y = traces.values[axis];
    const auto& x = traces.values[3];
    RegionStatistics r;
    float sum = 0.0f;
    for (int i = lo; i <= hi; ++i) {
        r.negative = r.negative || y[i] < 0.0f;
        sum = sum + y[i];
    }
    const float width = x[hi] - x[lo];
    const float n = static_cast<float>(hi - lo + 1);
    r.mean = sum / n;
    double squares = 0.0;
    for (int i = lo; i <= hi; ++i) {
        const double deviation = static_cast<double>(y[i]) - static_cast<double>(r.mean);
        squares += deviation * deviation;
    }
    r.variance = static_cast<float>(squares / static_cast<double>(n));
    r.totalArea = (width * sum) / n;
    r.baselineArea = ((y[lo] + y[hi]) * width) / 2.0f;
    r.netArea = r.totalArea - r.baselineArea;
    return r;
}
