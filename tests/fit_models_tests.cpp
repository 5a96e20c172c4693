// The fit models: their slopes against the change of their values, and where each fit
// starts from, or why it cannot start.

#include "fitting/fit_models.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "fitting/fit_errors.h"
#include "fitting/single_exp.h"

namespace {

// Point i sits at index i, as the fit code counts from 1, so the vector has n + 1 entries and
// entry 0 is only filler. Points(40, -3, 0.25) runs from x[1] = -3 to x[40] = 6.75.
std::vector<float> Points(int n, float first, float step) {
    std::vector<float> v(static_cast<size_t>(n) + 1, 0.0f);
    for (int i = 1; i <= n; ++i) {
        v[static_cast<size_t>(i)] = first + step * static_cast<float>(i - 1);
    }
    return v;
}

TEST(ModelCurve, SlopesAreTheValuesRateOfChangeInEachParameter) {
    const std::vector<float> x = Points(40, -3.0f, 0.25f);
    struct Case {
        const char* name;
        FitModel model;
        FitParams a;
    };
    // The Gaussian's centre, 17.5, is a point number within 1 .. 40, while the Lorentzian's, 2.2,
    // is an x within -3 .. 6.75. Both peaks thus lie inside the run, where their slopes are not
    // negligible.
    const Case cases[] = {
        {"linear", FitModel::Linear, {2.0f, -0.7f}},
        {"gaussian", FitModel::Gaussian, {120.0f, 30.0f, 17.5f, 8.0f}},
        {"exponential", FitModel::Exponential, {50.0f, 0.3f, -4.0f}},
        {"lorentzian", FitModel::Lorentzian, {80.0f, 1.7f, 2.2f, 6.0f}},
        {"two decays", FitModel::DoubleExponential, {50.0f, 0.9f, 20.0f, 0.2f, 3.0f}},
    };
    for (const Case& c : cases) {
        const ModelCurve curve{c.model, x.data(), x[3]};
        // A run of points from 3, as the engine asks for them.
        std::array<float, kFitRun> f;
        FitSlopes slopes;
        // The arguments are the first point and the number of points: 38 points from 3 are points
        // 3 .. 40, and point i lands in slot i - 3. A run may not exceed kFitRun, the size of the
        // arrays.
        curve.ValuesAndSlopes(c.a, 3, 38, f.data(), slopes);
        std::array<float, kFitRun> values;
        curve.Values(c.a, 3, 38, values.data());
        for (int i : {3, 12, 16, 22, 40}) {
            const size_t j = static_cast<size_t>(i - 3);
            // The comparison is exact: the single-point form and both run forms must give the same
            // float, or a fit would depend on which of them computed a value.
            EXPECT_EQ(f[j], curve.Value(c.a, i)) << c.name << " at " << i;
            EXPECT_EQ(values[j], f[j]) << c.name << " at " << i;
            for (int k = 0; k < curve.Terms(); ++k) {
                const float slope = slopes[static_cast<size_t>(k)][j];
                SCOPED_TRACE(testing::Message() << c.name << " at " << i << ", P" << k + 1);
                // The step grows with the parameter so that it is not lost in single precision:
                // 0.12 for a height of 120, but 0.001 for a rate of 0.3.
                const float h = 1e-3f * std::max(1.0f, std::fabs(c.a[k]));
                FitParams up = c.a, down = c.a;
                up[k] += h;
                down[k] -= h;
                // Adding and subtracting h rounds, so the distance really moved is not quite 2h;
                // dividing by the actual difference keeps that rounding out of the slope.
                const float change =
                    (curve.Value(up, i) - curve.Value(down, i)) / (up[k] - down[k]);
                // The tolerance is relative for slopes above 1 and absolute below, since a
                // difference of two nearly equal floats has few correct digits when the slope is
                // small.
                EXPECT_NEAR(slope, change, 2e-3f * std::max(1.0f, std::fabs(change)));
            }
        }
    }
}

TEST(SingleExp, WithinTwoUnitsInTheLastPlaceAndAtTheEndsOfItsRange) {
    // Every 1/64 from -87 to 88.
    float largest = 0.0f;
    // Counting in integers and dividing by 64 gives each x exactly, with no accumulated error.
    // From -87 to 88 the results stay within the normal floats, where the spacing used below
    // holds.
    for (int k = -87 * 64; k <= 88 * 64; ++k) {
        const float x = static_cast<float>(k) / 64.0f;
        const double exact = std::exp(static_cast<double>(x));
        // A float has 24 significant bits, so the spacing at a value in [2^e, 2^(e+1)) is
        // 2^(e-23); for a result between 1 and 2 that is 2^-23.
        const double ulp = std::ldexp(1.0, std::ilogb(exact) - 23);
        largest = std::max(largest, static_cast<float>(std::fabs(SingleExp(x) - exact) / ulp));
    }
    EXPECT_LE(largest, 2.0f);
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(SingleExp(0.0f), 1.0f);
    // exp(-88) is about 6e-39, below the smallest normal float (about 1.18e-38), and must come out
    // as zero, not as a subnormal. exp(-87.3), about 1.2e-38, is still normal and must not. At the
    // top, exp(88.8) exceeds the largest float and becomes infinity.
    EXPECT_EQ(SingleExp(-88.0f), 0.0f);
    EXPECT_EQ(SingleExp(-1e30f), 0.0f);
    EXPECT_EQ(SingleExp(-inf), 0.0f);
    EXPECT_GT(SingleExp(-87.3f), 0.0f);
    EXPECT_EQ(SingleExp(88.8f), inf);
    EXPECT_EQ(SingleExp(inf), inf);
    EXPECT_TRUE(std::isnan(SingleExp(std::numeric_limits<float>::quiet_NaN())));
}

TEST(ModelCurve, TheGaussianIsAFunctionOfThePointNumberAndTheOthersOfXFromX0) {
    const std::vector<float> x = Points(30, 100.0f, 10.0f);
    const ModelCurve gaussian{FitModel::Gaussian, x.data(), x[1]};
    EXPECT_FLOAT_EQ(gaussian.Value({10.0f, 8.0f, 12.0f, 1.0f}, 12), 11.0f);
    // The width is four standard deviations: a width of 8 makes one 2 points, so point 16, 4
    // points from the centre, lies two of them away and gives exp(-2). The x values, 100 and up,
    // play no part.
    EXPECT_FLOAT_EQ(gaussian.Value({10.0f, 8.0f, 12.0f, 1.0f}, 16), 10.0f * std::exp(-2.0f) + 1.0f);
    const ModelCurve line{FitModel::Linear, x.data(), x[1]};
    // x runs from x[1] = 100 in steps of 10, so point 4 is 30 from x0 and the line gives 1 + 2 *
    // 30 = 61. Likewise point 11 below is 100 from x0, and 0.01 * 100 gives exp(-1).
    EXPECT_FLOAT_EQ(line.Value({1.0f, 2.0f}, 4), 61.0f);
    const ModelCurve decay{FitModel::Exponential, x.data(), x[1]};
    EXPECT_FLOAT_EQ(decay.Value({5.0f, 0.01f, 2.0f}, 11), 5.0f * std::exp(-1.0f) + 2.0f);
}

TEST(StartingParameters, GaussianFromTheStretchsEndsAndMiddle) {
    const std::vector<float> x = Points(40, 0.0f, 1.0f);
    std::vector<float> y = Points(40, 0.0f, 0.0f);
    // The background is y[first] = 5 and the height is 25 - 5 = 20. All other points are 0, so on
    // a stretch this short an average over neighbours would change the result.
    y[10] = 5.0f;
    y[15] = 25.0f;
    struct Case {
        int first;
        int last;
        float width;
        float centre;
    };
    // The middle point is (first + last) / 2 in integers, the centre the same as a real.
    for (const Case& c : {Case{10, 20, 10.0f, 15.0f}, Case{10, 21, 11.0f, 15.5f}}) {
        SCOPED_TRACE(c.last);
        const FitStart start = StartingParameters(FitModel::Gaussian, x.data(), y.data(), c.first,
                                                  c.last, {9.0f, 9.0f, 9.0f, 9.0f});
        ASSERT_FALSE(start.refusal);
        EXPECT_EQ(start.params, (FitParams{20.0f, c.width, c.centre, 5.0f}));
    }
}

// A peak of 300 counts on 10,000 (noise of about 100 a point) over 200 points, whose first and
// middle points happen to be level: started from those two alone its height would be 0, with no
// slope for the centre or the width, and the fit would fail as singular. Started from the means
// of a twentieth of the stretch at its start and about its middle, every weighting finds the
// peak, with finite errors.
TEST(StartingParameters, AGaussianOnAHighBackgroundWithLevelFirstAndMiddlePointsIsFitted) {
    constexpr int kPoints = 200;
    const std::vector<float> x = Points(kPoints, 1.0f, 1.0f);
    std::vector<float> y(kPoints + 1, 0.0f);
    for (int i = 1; i <= kPoints; ++i) {
        const double t = i - 100.3;
        // The sine stands in for noise but is the same on every run, and rounding makes whole
        // counts. The peak is centred at 100.3 with a standard deviation of 10, since t * t / 200
        // is t * t / (2 * 10 * 10).
        y[static_cast<size_t>(i)] = static_cast<float>(
            std::round(10000.0 + 300.0 * std::exp(-t * t / 200.0) + 100.0 * std::sin(2.7 * i)));
    }
    // The middle point is (1 + 200) / 2 = 100 in integers; this line makes the level pair that the
    // test is about.
    y[1] = y[100];
    const FitStart start =
        StartingParameters(FitModel::Gaussian, x.data(), y.data(), 1, kPoints, {});
    ASSERT_FALSE(start.refusal);
    EXPECT_GT(start.params[0], 150.0f);
    EXPECT_EQ(start.params[1], 199.0f);
    EXPECT_EQ(start.params[2], 100.5f);
    for (const FitWeighting weighting :
         {FitWeighting::None, FitWeighting::Poisson, FitWeighting::Likelihood}) {
        SCOPED_TRACE(static_cast<int>(weighting));
        // Each weighting works on its own copy, since IterateFit changes the parameters in place;
        // sharing one would start the later fits from an earlier result.
        FitParams a = start.params;
        const ModelCurve curve{FitModel::Gaussian, x.data(), x[1]};
        const FitStretch stretch{y.data(), 1, kPoints, weighting};
        const FitRun run = IterateFit(curve, stretch, a, [](float) { return false; });
        EXPECT_EQ(run.end, FitStepEnd::Accepted);
        EXPECT_NEAR(a[2], 100.3f, 2.0f);
        EXPECT_NEAR(a[0], 300.0f, 60.0f);
        const FitUncertainty u = FitErrors(curve, stretch, a);
        for (int k = 0; k < curve.Terms(); ++k) {
            EXPECT_TRUE(std::isfinite(u.errors[k])) << k;
        }
    }
}

TEST(StartingParameters, ExponentialFromTheFirstValueAndTheWidthInX) {
    const std::vector<float> x = Points(20, 2.0f, 0.5f);
    const std::vector<float> y = Points(20, 300.0f, -10.0f);
    // y[3] = 300 - 20 = 280 is the starting height. x[3] = 3 and x[11] = 7 are 4 apart, so the
    // rate starts at 1/4; the background starts at 0.
    const FitStart start = StartingParameters(FitModel::Exponential, x.data(), y.data(), 3, 11, {});
    ASSERT_FALSE(start.refusal);
    EXPECT_EQ(start.params, (FitParams{280.0f, 1.0f / 4.0f, 0.0f, 0.0f}));
}

TEST(StartingParameters, ALorentzianFromItsHighestPointAndTheWidthAboveHalfOfIt) {
    const std::vector<float> x = Points(21, 0.0f, 0.5f);
    std::vector<float> y(x.size());
    for (size_t i = 1; i < x.size(); ++i) {
        y[i] = 4.0f + 20.0f / (1.0f + (x[i] - 5.0f) * (x[i] - 5.0f));
    }
    const FitStart start = StartingParameters(FitModel::Lorentzian, x.data(), y.data(), 1, 21, {});
    ASSERT_FALSE(start.refusal);
    // The lower end for the background; three points (x = 4.5, 5, 5.5) at half the height or
    // more, 0.5 apart, make a half width of 0.75.
    const float background = 4.0f + 20.0f / 26.0f;
    // With the background at 4.77 the half-height level is about 14.4. The points at x = 4 and 6
    // have y = 14 and just miss it; half of the raw 24 would let them in and widen the start.
    EXPECT_FLOAT_EQ(start.params[3], background);
    EXPECT_FLOAT_EQ(start.params[0], 24.0f - background);
    EXPECT_FLOAT_EQ(start.params[2], 5.0f);
    EXPECT_FLOAT_EQ(start.params[1], 0.75f);
}

TEST(StartingParameters, TwoDecaysPeeledFromTheLaterHalfAndWhatItLeavesOfTheEarlier) {
    const std::vector<float> x = Points(200, 0.0f, 1.0f);
    std::vector<float> y(x.size());
    for (size_t i = 1; i < x.size(); ++i) {
        // By x = 99, halfway, the fast decay has shrunk to some 1000 * exp(-19.8), practically
        // nothing, so the later half holds only the slow decay and the background. That is what
        // allows the two to be peeled apart.
        y[i] = 1000.0f * std::exp(-x[i] / 5.0f) + 300.0f * std::exp(-x[i] / 50.0f) + 10.0f;
    }
    const FitStart start =
        StartingParameters(FitModel::DoubleExponential, x.data(), y.data(), 1, 200, {});
    ASSERT_FALSE(start.refusal);
    // The fast decay first; each within a tenth of the truth.
    const FitParams truth{1000.0f, 1.0f / 5.0f, 300.0f, 1.0f / 50.0f, 10.0f};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(start.params[k], truth[k], 0.1f * truth[k]) << "P" << k + 1;
    }
    // At the last point the slow decay still adds about 5.6, so taking the last value as the
    // background would miss this tolerance.
    EXPECT_NEAR(start.params[4], truth[4], 5.0f);
}

TEST(StartingParameters, AStraightLineStartsFromThePreviousFit) {
    const std::vector<float> x = Points(5, 0.0f, 1.0f);
    const FitParams previous{3.0f, -2.0f, 7.0f, 8.0f};
    // x serves as y too, as the data do not matter here: all the previous parameters must come
    // back, even those beyond the two that a line uses.
    const FitStart start = StartingParameters(FitModel::Linear, x.data(), x.data(), 1, 2, previous);
    ASSERT_FALSE(start.refusal);
    EXPECT_EQ(start.params, previous);
}

TEST(StartingParameters, StretchesAModelCannotTakeAreRefused) {
    // Points 1 and 4 share x = 1 although x differs between them, so only the ends decide the
    // width. In 2 .. 5 x falls back on the way, but the ends, 2 and 5, differ and the stretch is
    // taken.
    const std::vector<float> x{0.0f, 1.0f, 2.0f, 3.0f, 1.0f, 5.0f};
    // A flat y shows that the refusal depends on the stretch alone: a Gaussian over four level
    // points is still given a start.
    const std::vector<float> y(6, 1.0f);
    struct Case {
        const char* name;
        FitModel model;
        int first;
        int last;
        // Empty means that the stretch must be accepted.
        std::optional<FitRefusal> refusal;
    };
    const Case cases[] = {
        {"a line through two points", FitModel::Linear, 1, 2, std::nullopt},
        {"a gaussian over two points", FitModel::Gaussian, 1, 2, FitRefusal::TooFewPoints},
        {"a gaussian over three points", FitModel::Gaussian, 1, 3, FitRefusal::TooFewPoints},
        {"a gaussian over four points", FitModel::Gaussian, 1, 4, std::nullopt},
        {"an exponential over two points", FitModel::Exponential, 2, 3, FitRefusal::TooFewPoints},
        {"an exponential whose ends share x", FitModel::Exponential, 1, 4, FitRefusal::NoXWidth},
        {"an exponential whose ends differ in x", FitModel::Exponential, 2, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StartingParameters(c.model, x.data(), y.data(), c.first, c.last, {}).refusal,
                  c.refusal);
    }
}

}  // namespace
