/*
 * Decides whether a trace's values are still counts, and derives standard deviations, variances
 * and refusal texts from the answer. TraceCountMix is the centre: it takes the note of the last
 * change while the number of points and the hash of the values still match, and otherwise compares
 * the trace with its channel's counts. NoteTraceChange writes that note and has to run after the
 * new values are in the trace, because it hashes them.
 */
#include "processing/trace_counts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>

#include "display/channels.h"

namespace {

// True when every complete point of the trace is the mix of its counts.
bool HoldsTraceMix(const Program& p, int axis, CountMix mix) {
    // Points are numbered from 1, so slot 0 of each array is skipped.
    const size_t n = static_cast<size_t>(CompletePoints(p.scan));
    return HoldsMix(std::span(p.data.countsA).subspan(1, n),
                    std::span(p.data.countsB).subspan(1, n),
                    std::span(p.traces.values[static_cast<size_t>(axis)]).subspan(1, n), mix);
}

uint64_t ValuesHash(const Program& p, int axis, int n) {
    // FNV-1a over the bits of the values.
    uint64_t hash = 14695981039346656037ull;
    const auto& values = p.traces.values[static_cast<size_t>(axis)];
    for (int i = 1; i <= n; ++i) {
        // The bits go in, so 0 and -0 count as different values, and so do the same values in
        // another order. The product wraps modulo 2^64.
        hash = (hash ^ std::bit_cast<uint32_t>(values[static_cast<size_t>(i)])) * 1099511628211ull;
    }
    return hash;
}

bool ChangeStands(const Program& p, int axis, const TraceChange& change) {
    const int n = CompletePoints(p.scan);
    // The hash walks the whole trace, so the cheap tests come first. A note made at 100 complete
    // points lapses once the 101st is complete.
    return change.changed && change.points == n && change.valuesHash == ValuesHash(p, axis, n);
}

}  // namespace

std::optional<CountMix> TraceCountMix(const Program& p, int axis) {
    if (axis != 1 && axis != 2) {
        return std::nullopt;
    }
    const TraceChange& change = p.processing.traceChange[static_cast<size_t>(axis)];
    // A standing note settles the question even when it says "no counts": the channel is not asked
    // then.
    if (ChangeStands(p, axis, change)) {
        return change.counts ? std::optional<CountMix>(change.mix) : std::nullopt;
    }
    const std::optional<CountMix> channel = ChannelMix(AxisChannel(p.scan, axis));
    if (channel && HoldsTraceMix(p, axis, *channel)) {
        return channel;
    }
    return std::nullopt;
}

const char* WeightingRefusal(const Program& p, FitWeighting weighting, int axis) {
    if (weighting == FitWeighting::None) {
        return nullptr;
    }
    const std::optional<CountMix> mix = TraceCountMix(p, axis);
    if (!mix) {
        return " No Weights: The Trace Holds No Counts (Ratio, Calc or Smoothed) ";
    }
    // Asked before the Poisson test, so a difference of counts may still be weighted by its
    // measured scatter.
    if (weighting == FitWeighting::Measured) {
        return MeasuredScatterRefusal(p);
    }
    if (!IsPoisson(*mix)) {
        return " No Weights: A Difference of Counts Is Not Poisson ";
    }
    return nullptr;
}

const char* MeasuredScatterRefusal(const Program& p) {
    const int n = CompletePoints(p.scan);
    for (int i = 1; i <= n; ++i) {
        if (p.record.sums.Passes(i) < 2) {
            return kNoScatterText;
        }
    }
    // A trace without complete points is refused as well.
    return n > 0 ? nullptr : kNoScatterText;
}

void MeasuredVariances(const Program& p, int axis, std::array<float, kMaxPoints + 1>& variance) {
    const std::optional<CountMix> mix = TraceCountMix(p, axis);
    for (int i = 1; i <= kMaxPoints; ++i) {
        const auto v = mix ? p.record.sums.TotalVariance(i, *mix) : std::nullopt;
        // Passes all alike would weigh a point past what the sums hold: at least one count^2.
        variance[static_cast<size_t>(i)] = std::max(1.0f, static_cast<float>(v.value_or(1.0)));
    }
}

std::optional<float> MeasuredStandardDeviation(const Program& p, int axis, int point) {
    const std::optional<CountMix> mix = TraceCountMix(p, axis);
    const auto v = mix ? p.record.sums.TotalVariance(point, *mix) : std::nullopt;
    // Without the floor of 1 that MeasuredVariances applies: a variance of 0 gives 0 here.
    return v ? std::optional<float>(static_cast<float>(std::sqrt(*v))) : std::nullopt;
}

float CountStandardDeviation(const ScanData& data, CountMix mix, int point) {
    // Calls the overload taking two counts. The point is not checked here, so it must be a valid
    // index.
    return CountStandardDeviation(data.countsA[static_cast<size_t>(point)],
                                  data.countsB[static_cast<size_t>(point)], mix);
}

std::optional<float> PointStandardDeviation(const Program& p, int axis, int point) {
    const std::optional<CountMix> mix = TraceCountMix(p, axis);
    if (!mix || point < 1 || point > kMaxPoints) {
        return std::nullopt;
    }
    return CountStandardDeviation(p.data, *mix, point);
}

void NoteTraceChange(Program& p, int axis, std::optional<CountMix> mix) {
    TraceChange& change = p.processing.traceChange[static_cast<size_t>(axis)];
    change.changed = true;
    change.counts = mix.has_value();
    change.mix = mix.value_or(CountMix{});
    // Set before the hash, which covers exactly this many points.
    change.points = CompletePoints(p.scan);
    change.valuesHash = ValuesHash(p, axis, change.points);
}
