#pragma once
// Traces made of counts: which mix of the two counters' totals a channel shows, whether a
// trace's values are that mix, and the standard deviation of a point of it. Counts are Poisson,
// so the variance of countsA a + countsB b is countsA a^2 + countsB b^2.

#include <cstdint>
#include <optional>
#include <span>

// countsA x a + countsB x b at each point: A is 1, 0; B is 0, 1; A-B is 1, -1; A + B is 1, 1.
struct CountMix {
    int a = 0;
    int b = 0;
    bool operator==(const CountMix&) const = default;
};

// The mix a channel shows (A, B, A-B); nothing for any other channel.
std::optional<CountMix> ChannelMix(int channel);

// True for a mix whose points are Poisson counts themselves: A, B and A + B.
bool IsPoisson(CountMix mix);

// True when each value is the mix of the counts beside it, as a channel forms it (a 32-bit
// integer, then a real) or as sums of reals form it (within a part in 10^6).
bool HoldsMix(std::span<const int32_t> countsA, std::span<const int32_t> countsB,
              std::span<const float> values, CountMix mix);

float CountStandardDeviation(int32_t countA, int32_t countB, CountMix mix);
