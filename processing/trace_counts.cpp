#include "processing/trace_counts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "display/channels.h"

namespace {

std::optional<CountMix> ChannelMix(int channel) {
    switch (channel) {
        case kChannelA:
            return CountMix{1, 0};
        case kChannelB:
            return CountMix{0, 1};
        case kChannelAMinusB:
            return CountMix{1, -1};
        default:
            return std::nullopt;
    }
}

// True when every complete point of the trace is the mix of its counts, as the channel forms it
// (a 32-bit integer, then a real) or as Calc's sums of reals form it.
bool HoldsMix(const Program& p, int axis, CountMix mix) {
    const auto& values = p.traces.values[static_cast<size_t>(axis)];
    const int n = CompletePoints(p.scan);
    for (int i = 1; i <= n; ++i) {
        const double a = p.data.countsA[static_cast<size_t>(i)];
        const double b = p.data.countsB[static_cast<size_t>(i)];
        const double expected = mix.a * a + mix.b * b;
        // Sums of reals above 2^24 round; a count that differs by more was changed.
        if (std::fabs(values[static_cast<size_t>(i)] - expected) >
            1e-6 * std::max(1.0, std::fabs(expected))) {
            return false;
        }
    }
    return true;
}

uint64_t ValuesHash(const Program& p, int axis, int n) {
    // FNV-1a over the bits of the values.
    uint64_t hash = 14695981039346656037ull;
    const auto& values = p.traces.values[static_cast<size_t>(axis)];
    for (int i = 1; i <= n; ++i) {
        hash = (hash ^ std::bit_cast<uint32_t>(values[static_cast<size_t>(i)])) * 1099511628211ull;
    }
    return hash;
}

bool ChangeStands(const Program& p, int axis, const TraceChange& change) {
    const int n = CompletePoints(p.scan);
    return change.changed && change.points == n && change.valuesHash == ValuesHash(p, axis, n);
}

bool IsPoisson(CountMix mix) {
    return (mix.a == 0 || mix.a == 1) && (mix.b == 0 || mix.b == 1);
}

}  // namespace

std::optional<CountMix> TraceCountMix(const Program& p, int axis) {
    if (axis != 1 && axis != 2) {
        return std::nullopt;
    }
    const TraceChange& change = p.processing.traceChange[static_cast<size_t>(axis)];
    if (ChangeStands(p, axis, change)) {
        return change.counts ? std::optional<CountMix>(change.mix) : std::nullopt;
    }
    const std::optional<CountMix> channel = ChannelMix(AxisChannel(p.scan, axis));
    if (channel && HoldsMix(p, axis, *channel)) {
        return channel;
    }
    return std::nullopt;
}

bool TraceHoldsCounts(const Program& p, int axis) {
    const std::optional<CountMix> mix = TraceCountMix(p, axis);
    return mix && IsPoisson(*mix);
}

const char* WeightingRefusal(const Program& p, FitWeighting weighting, int axis) {
    if (weighting == FitWeighting::None) {
        return nullptr;
    }
    const std::optional<CountMix> mix = TraceCountMix(p, axis);
    if (!mix) {
        return " No Weights: The Trace Holds No Counts (Ratio, Calc or Smoothed) ";
    }
    if (!IsPoisson(*mix)) {
        return " No Weights: A Difference of Counts Is Not Poisson ";
    }
    return nullptr;
}

float CountStandardDeviation(const ScanData& data, CountMix mix, int point) {
    const double a = data.countsA[static_cast<size_t>(point)];
    const double b = data.countsB[static_cast<size_t>(point)];
    const double variance = mix.a * mix.a * a + mix.b * mix.b * b;
    return static_cast<float>(std::sqrt(std::max(variance, 0.0)));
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
    change.points = CompletePoints(p.scan);
    change.valuesHash = ValuesHash(p, axis, change.points);
}
