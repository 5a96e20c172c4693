/*
 * Keeps running sums of two counts, their squares and their product for each scan point, from
 * which variances come without the single passes. Adding and removing a pass share one update that
 * differs only in sign. The variance of any mix a*ca + b*cb is then expanded from these sums when
 * asked for. Reset sizes the table and must come first, since points outside it are ignored.
 */
#include "record/pass_sums.h"

#include <algorithm>

void PassSums::Reset(int points) {
    points_.assign(static_cast<size_t>(std::max(points, 0)), Point{});
}

void PassSums::Add(int point, int32_t a, int32_t b) {
    Apply(point, a, b, 1);
}

void PassSums::Remove(int point, int32_t a, int32_t b) {
    Apply(point, a, b, -1);
}

// Points count from 1. A removal must bring the same counts as the earlier addition, or the sums
// drift.
void PassSums::Apply(int point, int32_t a, int32_t b, int sign) {
    if (point < 1 || point > static_cast<int>(points_.size())) {
        return;
    }
    Point& s = points_[static_cast<size_t>(point - 1)];
    // Widened before multiplying, as the square of an int32_t above 46340 would overflow.
    const double x = a;
    const double y = b;
    s.passes += sign;
    s.a += sign * x;
    s.b += sign * y;
    s.aa += sign * x * x;
    s.bb += sign * y * y;
    s.ab += sign * x * y;
}

const PassSums::Point* PassSums::At(int point) const {
    if (point < 1 || point > static_cast<int>(points_.size())) {
        return nullptr;
    }
    return &points_[static_cast<size_t>(point - 1)];
}

int PassSums::Passes(int point) const {
    const Point* s = At(point);
    return s ? s->passes : 0;
}

std::optional<double> PassSums::SampleVariance(const Point& s, CountMix mix) const {
    if (s.passes < 2) {
        return std::nullopt;
    }
    const double ca = mix.a;
    const double cb = mix.b;
    // Counts 3 and 5 with mix (1, 0) give sum 8 and squares 34, so (34 - 32) / 1 = 2.
    const double n = s.passes;
    const double sum = ca * s.a + cb * s.b;
    const double squares = ca * ca * s.aa + cb * cb * s.bb + 2 * ca * cb * s.ab;
    // Rounding can leave a tiny negative for passes that are all alike.
    return std::max(0.0, (squares - sum * sum / n) / (n - 1));
}

std::optional<double> PassSums::TotalVariance(int point, CountMix mix) const {
    const Point* s = At(point);
    if (!s) {
        return std::nullopt;
    }
    const auto variance = SampleVariance(*s, mix);
    if (!variance) {
        return std::nullopt;
    }
    return *variance * s->passes;
}

std::optional<double> PassSums::Dispersion(int point, CountMix mix) const {
    const Point* s = At(point);
    if (!s) {
        return std::nullopt;
    }
    const auto variance = SampleVariance(*s, mix);
    // The divisor is at least 1 because the mean is computed before the missing variance is
    // checked.
    const double mean = (mix.a * s->a + mix.b * s->b) / std::max(s->passes, 1);
    if (!variance || mean == 0) {
        return std::nullopt;
    }
    return *variance / mean;
}
