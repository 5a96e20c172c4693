#pragma once
// The exponential of a single-precision real, written so that a loop over many of them runs
// several at a time (no branch, no call): the fit models evaluate it at every point of a
// stretch on every trial. Within 2 units in the last place of the exact value over the range of
// normal results; 0 below it (under about -87.34, where the result would be subnormal or
// smaller), infinity above about 88.72, not-a-number for not-a-number.

#include <bit>
#include <cstdint>
#include <limits>

inline float SingleExp(float x) {
    // exp(x) = 2^n exp(r) with n the integer nearest x / ln 2 and |r| <= ln 2 / 2; ln 2 is split
    // in two so that n ln 2 is taken off exactly.
    constexpr float kLog2e = 1.44269504088896341f;
    constexpr float kLn2High = 0.693359375f;
    constexpr float kLn2Low = -2.12194440e-4f;
    // Adding 1.5 x 2^23 rounds to an integer in the low bits of the sum.
    constexpr float kRoundingShift = 12582912.0f;
    constexpr float kSmallest = -87.33654f;  // below it the result is not normal
    constexpr float kLargest = 88.72284f;    // above it the result overflows
    // Outside the range exp(0) is worked out and then replaced: a subnormal product on the way
    // to 0 would take a slow path through the processor.
    const bool outside = x < kSmallest || x > kLargest;
    const float clamped = outside ? 0.0f : x;
    const float shifted = clamped * kLog2e + kRoundingShift;
    const float n = shifted - kRoundingShift;
    const int32_t power = std::bit_cast<int32_t>(shifted) - std::bit_cast<int32_t>(kRoundingShift);
    float r = clamped - n * kLn2High;
    r = r - n * kLn2Low;
    const float r2 = r * r;
    float p = 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * r2 + r + 1.0f;
    // 2^n in two halves, each a normal real for every n the clamp lets through.
    const int32_t half = power / 2;
    const float scaleA = std::bit_cast<float>(static_cast<uint32_t>(half + 127) << 23);
    const float scaleB = std::bit_cast<float>(static_cast<uint32_t>(power - half + 127) << 23);
    const float result = p * scaleA * scaleB;  // not-a-number stays so
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    return outside ? (x < kSmallest ? 0.0f : kInfinity) : result;
}
