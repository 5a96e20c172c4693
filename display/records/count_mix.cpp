/*
 * Gives a channel a pair of integer weights on the two counters' totals; the same pair then serves
 * to check a trace's values and to compute a point's deviation.
 */
#include "display/records/count_mix.h"

#include <algorithm>
#include <cmath>

#include "display/records/display_channel.h"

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

// Weights of 0 or 1 equal their squares, so variance equals value; A-B fails on its -1.
bool IsPoisson(CountMix mix) {
    return (mix.a == 0 || mix.a == 1) && (mix.b == 0 || mix.b == 1) && mix != CountMix{};
}

// Both count spans must be at least as long as values; empty values give true.
bool HoldsMix(std::span<const int32_t> countsA, std::span<const int32_t> countsB,
              std::span<const float> values, CountMix mix) {
    for (size_t i = 0; i < values.size(); ++i) {
        const double expected =
            mix.a * static_cast<double>(countsA[i]) + mix.b * static_cast<double>(countsB[i]);
        // Sums of reals above 2^24 round; a count that differs by more was changed.
        if (!(std::fabs(values[i] - expected) <= 1e-6 * std::max(1.0, std::fabs(expected)))) {
            // A NaN value also ends here, as the negated comparison holds for it.
            return false;
        }
    }
    return true;
}

float CountStandardDeviation(int32_t countA, int32_t countB, CountMix mix) {
    // For A-B, counts 100 and 44 give 100 + 44 = 144, a deviation of 12.
    const double variance =
        mix.a * mix.a * static_cast<double>(countA) + mix.b * mix.b * static_cast<double>(countB);
    return static_cast<float>(std::sqrt(std::max(variance, 0.0)));
}
