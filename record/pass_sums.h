#pragma once
// What the scatter of the passes needs, point by point, without keeping the passes: how many
// included passes hold the point, and the sums of their counts, squares and products. Memory
// stays the same however many passes an acquisition runs; a pass taken out is subtracted with
// its counts read back from the record.

#include <cstdint>
#include <optional>
#include <vector>

#include "display/records/count_mix.h"

class PassSums {
  public:
    void Reset(int points);
    void Add(int point, int32_t a, int32_t b);
    void Remove(int point, int32_t a, int32_t b);

    // Included passes holding the point.
    int Passes(int point) const;
    // The variance of the total of `mix` at the point estimated from the passes' sample variance
    // (n times it for the sum of n passes); nothing with fewer than two passes.
    std::optional<double> TotalVariance(int point, CountMix mix) const;
    // The passes' sample variance over their mean: 1 for Poisson counts, more for excess noise;
    // nothing with fewer than two passes or a mean of 0.
    std::optional<double> Dispersion(int point, CountMix mix) const;

  private:
    struct Point {
        int32_t passes = 0;
        double a = 0, b = 0, aa = 0, bb = 0, ab = 0;
    };
    void Apply(int point, int32_t a, int32_t b, int sign);
    const Point* At(int point) const;
    std::optional<double> SampleVariance(const Point& s, CountMix mix) const;

    std::vector<Point> points_;
};
