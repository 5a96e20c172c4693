#pragma once
// Statistics over a stretch of one trace: mean, variance, the area under the trace, the area
// under the straight line joining its end points (the baseline) and their difference; and the
// command that shows them over the plot.

#include "display/records/scan_state.h"
#include "frame/state/program.h"

struct RegionStatistics {
    float mean = 0.0f;
    float variance = 0.0f;
    float totalArea = 0.0f;
    float baselineArea = 0.0f;
    float netArea = 0.0f;
    bool negative = false;  // a value below 0 lies in the stretch: it has no counting error band
};

// Over the points lo .. hi (lo < hi) of `axis` against the x axis, in single precision. The
// variance comes from a second pass over the deviations from the mean, in double precision:
// the mean of the squares less the square of the mean cancels away the variance of ordinary
// counts (a constant 1000 over 2000 points would give -29.6).
RegionStatistics ComputeRegionStatistics(const TraceValues& traces, int axis, int lo, int hi);

// F2 on the second menu page: the trace and the region picked, the baseline and (for a trace
// without negative values) the band of one counting error drawn, the results in a box until a
// key; then the traces are drawn again, which takes the lines away.
void StatisticsCommand(Program& p);
