#pragma once
// Whether a trace still holds counts, and the standard deviation of its points where it does.
// A trace of channel A or B holds the counts of every scan added up, which are Poisson; A-B and
// a sum of traces by Calc hold counts of a mix, whose variance is the mix of the counts'
// (countsA a^2 + countsB b^2); a ratio, a scanned quantity, a smoothed trace and the result of
// any other Calc operation hold no counts. Calc and smoothing note what they made, which stands
// while the trace keeps the values they left; otherwise (a trace computed anew from its channel,
// loaded from a file, or edited with the cursor) the trace is judged by its channel and by
// whether its values are that channel's counts.

#include <array>
#include <optional>

#include "frame/state/program.h"

// The mix of counts a vertical axis' trace holds at every complete point, if any.
std::optional<CountMix> TraceCountMix(const Program& p, int axis);

// Why a weighted fit of the axis' trace is refused; null where it is not.
const char* WeightingRefusal(const Program& p, FitWeighting weighting, int axis);

// The standard deviation of point `point` of a mix of counts: sqrt(countsA a^2 + countsB b^2).
float CountStandardDeviation(const ScanData& data, CountMix mix, int point);

// The standard deviation of a point of a vertical axis' trace; nothing where the trace holds no
// counts.
std::optional<float> PointStandardDeviation(const Program& p, int axis, int point);

// Measured from the scatter of the acquisition's passes (record/pass_sums.h): why the points
// have no measured variance (fewer than two passes at some complete point), or null.
inline constexpr char kNoScatterText[] = " No Measured Weights: One Pass Has No Scatter ";
const char* MeasuredScatterRefusal(const Program& p);
// Each point's variance of the axis' trace measured from the passes (1 where there is none, and
// at least 1), for measured fit weights.
void MeasuredVariances(const Program& p, int axis, std::array<float, kMaxPoints + 1>& variance);
// The standard deviation of a point of the axis' trace measured from the passes; nothing where
// the trace holds no counts or the point has fewer than two passes.
std::optional<float> MeasuredStandardDeviation(const Program& p, int axis, int point);

// Noted by Calc and smoothing after they changed an axis' trace: the mix it now holds, or
// nothing for a trace that holds no counts.
void NoteTraceChange(Program& p, int axis, std::optional<CountMix> mix);
