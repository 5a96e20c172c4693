#pragma once
// A fit model that counts its passes over a stretch: the benchmarks print each side's work
// beside its time, and count ours with it in one fit run apart from the timed ones.

#include "fitting/least_squares.h"

template <class Curve>
struct CountingCurve {
    const Curve& curve;
    int first;
    mutable int values = 0;  // passes for the values alone
    mutable int slopes = 0;  // passes for the derivatives, which give the values as well
    int Terms() const { return curve.Terms(); }
    void Values(const FitParams& a, int from, int count, float* f) const {
        values += from == first ? 1 : 0;
        curve.Values(a, from, count, f);
    }
    void ValuesAndSlopes(const FitParams& a, int from, int count, float* f, FitSlopes& g) const {
        slopes += from == first ? 1 : 0;
        curve.ValuesAndSlopes(a, from, count, f, g);
    }
};
