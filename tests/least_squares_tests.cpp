// The damped least-squares engine: the matrix inversion on known matrices, the step's damping on
// accepted and rejected trials, its guards against what would otherwise never end or keep
// not-a-number parameters, and whole fits against a plain double-precision reference.

#include "fitting/least_squares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "fitting/fit_models.h"

namespace {

using Matrix = std::vector<std::vector<double>>;

// Fills the top left corner from a square matrix and leaves the rest zero. InvertMatrix is told
// the size in use separately and puts the inverse in place of its input.
FitMatrix ToFit(const Matrix& m) {
    FitMatrix f{};
    for (size_t i = 0; i < m.size(); ++i) {
        for (size_t j = 0; j < m.size(); ++j) {
            f[i][j] = static_cast<float>(m[i][j]);
        }
    }
    return f;
}

TEST(InvertMatrix, KnownInversesAndDeterminants) {
    struct Case {
        const char* name;
        Matrix m;
        Matrix inverse;
        double det;
    };
    // The third matrix starts with 0 on its diagonal, so an inversion that took pivots in plain
    // order would divide by zero. Two determinants by hand: 4 * 6 - 7 * 2 = 10 for the 2 x 2, and
    // 1 * (1 - 20) - 2 * (3 - 0) = -25 for the pivot off the diagonal.
    const Case cases[] = {
        {"1 x 1", {{-4}}, {{-0.25}}, -4},
        {"2 x 2", {{4, 7}, {2, 6}}, {{0.6, -0.7}, {-0.2, 0.4}}, 10},
        {"rows and columns out of order",
         {{0, 1, 0}, {1, 0, 0}, {0, 0, 2}},
         {{0, 1, 0}, {1, 0, 0}, {0, 0, 0.5}},
         -2},
        {"a pivot off the diagonal",
         {{1, 2, 0}, {3, 1, 4}, {0, 5, 1}},
         {{19.0 / 25, 2.0 / 25, -8.0 / 25},
          {3.0 / 25, -1.0 / 25, 4.0 / 25},
          {-15.0 / 25, 5.0 / 25, 5.0 / 25}},
         -25},
        {"4 x 4 symmetric",
         {{4, 1, 0, 0}, {1, 3, 1, 0}, {0, 1, 2, 1}, {0, 0, 1, 5}},
         {{22.0 / 79, -9.0 / 79, 5.0 / 79, -1.0 / 79},
          {-9.0 / 79, 36.0 / 79, -20.0 / 79, 4.0 / 79},
          {5.0 / 79, -20.0 / 79, 55.0 / 79, -11.0 / 79},
          {-1.0 / 79, 4.0 / 79, -11.0 / 79, 18.0 / 79}},
         79},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.m.size());
        FitMatrix m = ToFit(c.m);
        EXPECT_NEAR(InvertMatrix(m, n), c.det, 1e-5 * std::fabs(c.det));
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                EXPECT_NEAR(m[i][j], c.inverse[i][j], 1e-6) << i << ", " << j;
            }
        }
    }
}

TEST(InvertMatrix, SingularMatricesGiveDeterminantZero) {
    const Matrix singular[] = {
        {{1, 2}, {2, 4}},
        {{0, 0}, {0, 0}},
        {{1, 2, 3}, {2, 4, 6}, {1, 0, 1}},
        {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}},
    };
    for (const Matrix& s : singular) {
        FitMatrix m = ToFit(s);
        // The determinant has to be exactly 0, with no tolerance, even where the dependent row
        // shows up only after some elimination.
        EXPECT_EQ(InvertMatrix(m, static_cast<int>(s.size())), 0.0f);
    }
}

float Identity(float p1) {
    return p1;
}

// A curve of one parameter, the same at every point: `value` of P1, with the slope it reads
// (1 is the truth for Identity; 0.1 makes every step ten times too long). The P1 of every value
// asked for outside the slopes is noted.
struct Constant {
    float slope = 1.0f;
    float (*value)(float p1) = Identity;
    // Mutable because Values is const. Each call adds one entry per point, so a chi-square pass
    // over ten points leaves ten equal entries.
    mutable std::vector<float> trials;
    int Terms() const { return 1; }
    void Values(const FitParams& a, int, int count, float* f) const {
        for (int j = 0; j < count; ++j) {
            trials.push_back(a[0]);
            f[j] = value(a[0]);
        }
    }
    // Notes nothing in trials, so the pass that gathers gradient and curvature does not disturb
    // the count of chi-square passes.
    void ValuesAndSlopes(const FitParams& a, int, int count, float* f, FitSlopes& g) const {
        for (int j = 0; j < count; ++j) {
            f[j] = value(a[0]);
            g[0][j] = slope;
        }
    }
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Points count from 1, so eleven values serve the stretch 1 to 10 and entry 0 is unused. kTenZeros
// takes a pointer into this vector, which must therefore be defined first: objects in one source
// file are initialised in order of definition.
const std::vector<float> kZeros(11, 0.0f);
const FitStretch kTenZeros{kZeros.data(), 1, 10};

TEST(FitStep, RejectedTrialsRaiseLambdaTenfoldUntilOneFitsBetter) {
    // y = 0 from P1 = 1: with lambda the trial is 1 - 10 / (1 + lambda), worse than 1 until
    // lambda reaches 10.
    const Constant tooLong{0.1f, Identity, {}};
    FitParams a{1.0f};
    // No sum of squares is negative, so such a value asks FitStep to work out the starting
    // chi-square first. That is the extra pass at P1 = 1 in the expected list.
    float chi2 = -100.0f;
    float lambda = 0.001f;
    ASSERT_EQ(FitStep(tooLong, kTenZeros, a, chi2, lambda), FitStepEnd::Accepted);
    std::vector<float> trials;  // the first parameter of each chi-square pass
    // Every tenth entry, since one pass over the stretch notes P1 ten times.
    for (size_t i = 0; i < tooLong.trials.size(); i += 10) {
        trials.push_back(tooLong.trials[i]);
    }
    std::vector<double> expected{1.0};  // the starting chi-square
    for (double l : {0.001, 0.01, 0.1, 1.0, 10.0}) {
        expected.push_back(1.0 - 10.0 / (1.0 + l));
    }
    ASSERT_EQ(trials.size(), expected.size());
    for (size_t i = 0; i < trials.size(); ++i) {
        EXPECT_NEAR(trials[i], expected[i], 1e-5f) << "trial " << i;
    }
    EXPECT_NEAR(a[0], 1.0f - 10.0f / 11.0f, 1e-6f);
    EXPECT_FLOAT_EQ(lambda, 1.0f);  // raised to 10 and divided by ten on acceptance
    EXPECT_NEAR(chi2, 10.0f * a[0] * a[0], 1e-6f);
}

TEST(FitStep, AcceptedStepsDivideLambdaByTenDownToItsFloor) {
    const Constant exact;
    FitParams a{1.0f};
    float chi2 = -100.0f;
    float lambda = 0.001f;
    const float expected[] = {1e-4f, 1e-5f, 1e-6f};
    for (float e : expected) {
        ASSERT_EQ(FitStep(exact, kTenZeros, a, chi2, lambda), FitStepEnd::Accepted);
        EXPECT_FLOAT_EQ(lambda, e);
    }
    // Without a floor lambda would reach 0 after some 42 steps, and a rejected trial would then
    // be tried again for ever with 10 x 0.
    for (int step = 0; step < 60; ++step) {
        // P1 shrinks by a factor of about lambda per step, to roughly 1e-3, 1e-7, 1e-12 and 1e-18,
        // and its square soon becomes 0 in single precision. From then on a trial can only equal
        // the old chi-square, so a tie has to count as accepted.
        ASSERT_EQ(FitStep(exact, kTenZeros, a, chi2, lambda), FitStepEnd::Accepted);
    }
    EXPECT_EQ(lambda, kSmallestLambda);
}

TEST(FitStep, EveryTrialWorseEndsOnceLambdaPassesItsCeiling) {
    // Defined only where P1 is 0: every trial from there is not a number.
    const Constant curve{1.0f, [](float p1) { return p1 == 0.0f ? 0.0f : kNaN; }, {}};
    const std::vector<float> ones(11, 1.0f);
    FitParams a{0.0f};
    // The true chi-square at P1 = 0, ten residuals of 1. As it is not negative, FitStep takes it
    // as given, and the count below has no starting pass: 24 passes, not 25.
    float chi2 = 10.0f;
    float lambda = 0.001f;
    EXPECT_EQ(FitStep(curve, FitStretch{ones.data(), 1, 10}, a, chi2, lambda),
              FitStepEnd::NoBetterStep);
    EXPECT_EQ(a[0], 0.0f);
    EXPECT_EQ(chi2, 10.0f);
    EXPECT_GT(lambda, kLargestLambda);
    // One trial of the ten points for each lambda from 0.001 to 10^20.
    EXPECT_EQ(curve.trials.size(), 10u * 24u);
}

TEST(FitStep, ATrialWhoseChiSquareIsNotANumberCountsAsWorse) {
    // Lambda of 0.001, 0.01 and 0.1 give trials of about 0.001, 0.01 and 0.09, all below 0.5 and
    // so not a number. Every comparison with such a value is false, so a check that only asks
    // whether the new chi-square is larger would accept them.
    const Constant curve{1.0f, [](float p1) { return p1 < 0.5f ? kNaN : p1; }, {}};
    FitParams a{1.0f};
    float chi2 = -100.0f;
    float lambda = 0.001f;
    ASSERT_EQ(FitStep(curve, kTenZeros, a, chi2, lambda), FitStepEnd::Accepted);
    // The trial 1 - 1 / (1 + lambda) is taken once lambda reaches 1.
    EXPECT_FLOAT_EQ(a[0], 0.5f);
    EXPECT_FLOAT_EQ(chi2, 2.5f);
    EXPECT_FLOAT_EQ(lambda, 0.1f);
}

TEST(FitStep, ParametersThatOverflowOrThatNoPointDependsOnEndTheFit) {
    const std::vector<float> x(11, 3.0f);  // every point on one x: the slope has no effect
    const ModelCurve line{FitModel::Linear, x.data(), 3.0f};
    // The largest float is about 3.4e38, so a residual near 3e38 is still finite but its square is
    // not.
    const std::vector<float> huge(11, 3e38f);
    struct Case {
        const char* name;
        const float* y;
        FitStepEnd end;
    };
    const Case cases[] = {
        {"no effect", kZeros.data(), FitStepEnd::Singular},
        {"chi-square overflows", huge.data(), FitStepEnd::NotFinite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FitParams a{1.0f, 2.0f};
        float chi2 = -100.0f;
        float lambda = 0.001f;
        EXPECT_EQ(FitStep(line, FitStretch{c.y, 1, 10}, a, chi2, lambda), c.end);
        // Both failures must leave the parameters as they came in.
        EXPECT_EQ(a, (FitParams{1.0f, 2.0f}));
    }
}

// The same curve value at every point, for the measures of weighted stretches.
struct Level {
    float level;
    int Terms() const { return 1; }
    void Values(const FitParams&, int, int count, float* f) const {
        std::fill(f, f + count, level);
    }
    void ValuesAndSlopes(const FitParams&, int, int count, float* f, FitSlopes& g) const {
        std::fill(f, f + count, level);
        std::fill(g[0].begin(), g[0].begin() + count, 1.0f);
    }
};

TEST(FitChiSquare, WeightedSquaresAndThePoissonDevianceAgainstTheirFormulas) {
    // Counts near the curve (the series of the deviance) and far from it (its logarithm), a
    // count of 0, and 0 < y < 1 where the Poisson weight takes 1.
    const std::vector<float> y{0.0f, 100.0f, 95.0f, 121.0f, 300.0f, 0.0f, 3.0f, 0.5f, 104.0f};
    const FitStretch stretch{y.data(), 1, 8, FitWeighting::None};
    struct Case {
        float level;
        FitWeighting weighting;
    };
    for (const Case& c :
         {Case{100.0f, FitWeighting::Poisson}, Case{100.0f, FitWeighting::Likelihood},
          Case{2.5f, FitWeighting::Likelihood}, Case{1e4f, FitWeighting::Likelihood}}) {
        SCOPED_TRACE(testing::Message() << c.level << " " << static_cast<int>(c.weighting));
        double expected = 0.0;
        for (int i = 1; i <= 8; ++i) {
            const double f = c.level, yi = y[static_cast<size_t>(i)];
            expected += c.weighting == FitWeighting::Poisson
                            ? (yi - f) * (yi - f) / std::max(yi, 1.0)
                            : 2.0 * (f - yi + (yi > 0 ? yi * std::log(yi / f) : 0.0));
        }
        FitStretch s = stretch;
        s.weighting = c.weighting;
        EXPECT_NEAR(FitChiSquare(Level{c.level}, s, FitParams{}), expected, 1e-6 * expected);
    }
    // A curve at or below 0 under a count has no likelihood; one of 0 over counts of 0 has.
    const std::vector<float> zeros{0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(std::isinf(
        FitChiSquare(Level{0.0f}, FitStretch{y.data(), 1, 3, FitWeighting::Likelihood}, {})));
    EXPECT_TRUE(std::isinf(
        FitChiSquare(Level{-1.0f}, FitStretch{zeros.data(), 1, 2, FitWeighting::Likelihood}, {})));
    EXPECT_EQ(
        FitChiSquare(Level{0.0f}, FitStretch{zeros.data(), 1, 2, FitWeighting::Likelihood}, {}),
        0.0f);
}

TEST(FitStep, ADiagonalCurvatureStepsEachParameterByItsGradientOverItsDampedCurvature) {
    // Four points at x = -1.5, -1.5, 1.5, 1.5 from x0 = 0 make alpha = [[4, 0], [0, 9]].
    const std::vector<float> x{0.0f, -1.5f, -1.5f, 1.5f, 1.5f};
    const std::vector<float> y{0.0f, 1.0f, 2.0f, 3.0f, 5.0f};
    const ModelCurve line{FitModel::Linear, x.data(), 0.0f};
    // Starting from zero, the residuals are the y values themselves. The x values sum to 0, which
    // clears the off-diagonal terms, and their squares sum to 4 * 2.25 = 9. So beta is (11, 7.5)
    // and the step is 11 / 4.004 = 2.747 and 7.5 / 9.009 = 0.8325.
    FitParams a{0.0f, 0.0f};
    float chi2 = -100.0f;
    float lambda = 0.001f;
    ASSERT_EQ(FitStep(line, FitStretch{y.data(), 1, 4}, a, chi2, lambda), FitStepEnd::Accepted);
    const float beta1 = 1.0f + 2.0f + 3.0f + 5.0f;
    const float beta2 = 1.5f * (-1.0f - 2.0f + 3.0f + 5.0f);
    EXPECT_FLOAT_EQ(a[0], beta1 / (4.0f * 1.001f));
    EXPECT_FLOAT_EQ(a[1], beta2 / (9.0f * 1.001f));
    EXPECT_FLOAT_EQ(lambda, 0.0001f);
}

TEST(IterateFit, AStraightLineFitsExactlyInAFewSteps) {
    std::vector<float> x(31), y(31);
    for (int i = 1; i <= 30; ++i) {
        x[i] = static_cast<float>(i - 5);
        y[i] = 2.0f * x[i] + 1.0f;
    }
    // From x0 = x(5) = 0: a = 2, b = 1.
    const ModelCurve line{FitModel::Linear, x.data(), x[5]};
    FitParams a{};
    int shown = 0;
    const FitRun run = IterateFit(line, FitStretch{y.data(), 5, 30}, a, [&](float) {
        ++shown;
        return false;
    });
    EXPECT_EQ(run.end, FitStepEnd::Accepted);
    EXPECT_EQ(run.ending, FitEnding::Settled);
    EXPECT_LE(run.acceptedSteps, 5);
    EXPECT_EQ(shown, run.acceptedSteps);
    EXPECT_NEAR(a[1], 2.0f, 1e-5f);
    EXPECT_NEAR(a[0], 1.0f, 1e-5f);
}

TEST(IterateFit, AStartWhoseChiSquareOverflowsStillConverges) {
    // y = 10^18 i: from the zero start the squares sum past the largest single-precision real,
    // while the gradient and the curvature stay finite, so the first trial is better.
    std::vector<float> x(51), y(51);
    for (int i = 1; i <= 50; ++i) {
        x[i] = static_cast<float>(i);
        y[i] = 1e18f * static_cast<float>(i);
    }
    const ModelCurve line{FitModel::Linear, x.data(), x[1]};
    const FitStretch stretch{y.data(), 1, 50};
    FitParams a{};
    ASSERT_TRUE(std::isinf(FitChiSquare(line, stretch, a)));
    const FitRun run = IterateFit(line, stretch, a, [](float) { return false; });
    EXPECT_EQ(run.end, FitStepEnd::Accepted);
    EXPECT_LE(run.acceptedSteps, 10);
    EXPECT_TRUE(std::isfinite(run.chiSquare));
    // y = 10^18 (x - x0) + 10^18 with x0 = 1.
    EXPECT_NEAR(a[1] / 1e18f, 1.0f, 1e-5f);
    EXPECT_NEAR(a[0] / 1e18f, 1.0f, 1e-5f);
}

TEST(IterateFit, StopsWhenAskedAfterTheStepThatWasShown) {
    std::vector<float> x(40), y(40);
    for (int i = 1; i < 40; ++i) {
        x[i] = static_cast<float>(i);
        y[i] = 500.0f * std::exp(-x[i] / 10.0f) + 20.0f + static_cast<float>(i % 3);
    }
    const ModelCurve decay{FitModel::Exponential, x.data(), x[1]};
    FitParams a{y[1], 1.0f / 38.0f, 0.0f};
    std::vector<float> shown;
    const FitRun run = IterateFit(decay, FitStretch{y.data(), 1, 39}, a, [&](float chi2) {
        shown.push_back(chi2);
        return shown.size() == 2;
    });
    EXPECT_EQ(run.acceptedSteps, 2);
    EXPECT_EQ(run.ending, FitEnding::Stopped);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(run.chiSquare, shown[1]);
    EXPECT_EQ(FitChiSquare(decay, FitStretch{y.data(), 1, 39}, a), shown[1]);
}

// A fit that has not settled when its iterations run out ends there with its last accepted
// step, and says so: it is not taken for one that met its stop rules. The same decay settles
// within the program's own cap.
TEST(IterateFit, AFitStoppedByTheIterationCapSaysSo) {
    std::vector<float> x(40), y(40);
    for (int i = 1; i < 40; ++i) {
        x[i] = static_cast<float>(i);
        y[i] = 500.0f * std::exp(-x[i] / 10.0f) + 20.0f + static_cast<float>(i % 3);
    }
    const ModelCurve decay{FitModel::Exponential, x.data(), x[1]};
    const FitStretch stretch{y.data(), 1, 39};
    struct Case {
        int cap;
        FitEnding ending;
    };
    for (const Case& c :
         {Case{3, FitEnding::IterationCap}, Case{kMaxFitIterations, FitEnding::Settled}}) {
        SCOPED_TRACE(c.cap);
        FitParams a{y[1], 1.0f / 38.0f, 0.0f};
        const FitRun run = IterateFit(
            decay, stretch, a, [](float) { return false; }, c.cap);
        EXPECT_EQ(run.end, FitStepEnd::Accepted);
        EXPECT_EQ(run.ending, c.ending);
        if (c.ending == FitEnding::IterationCap) {
            EXPECT_EQ(run.acceptedSteps, c.cap);
        } else {
            EXPECT_LT(run.acceptedSteps, c.cap);
        }
        EXPECT_EQ(FitChiSquare(decay, stretch, a), run.chiSquare);
    }
}

TEST(IterateFit, AnExponentialOverLargeXTimesLargeCountsStillMovesItsRate) {
    // x up to 10^4 and 10^5 counts: the rate's curvature term passes 10^19, whose square
    // overflows single precision.
    constexpr int kPoints = 2000;
    std::vector<float> x(kPoints + 1), y(kPoints + 1);
    for (int i = 1; i <= kPoints; ++i) {
        x[i] = 5.0f * static_cast<float>(i - 1);
        y[i] = 1e5f * std::exp(-x[i] / 2000.0f) + 100.0f;
    }
    const ModelCurve decay{FitModel::Exponential, x.data(), x[1]};
    const FitStart start =
        StartingParameters(FitModel::Exponential, x.data(), y.data(), 1, kPoints, {});
    ASSERT_FALSE(start.refusal);
    FitParams a = start.params;
    const FitRun run =
        IterateFit(decay, FitStretch{y.data(), 1, kPoints}, a, [](float) { return false; });
    EXPECT_EQ(run.end, FitStepEnd::Accepted);
    EXPECT_NEAR(a[1], 1.0f / 2000.0f, 1e-6f);
    EXPECT_NEAR(a[0], 1e5f, 50.0f);
    EXPECT_NEAR(a[2], 100.0f, 5.0f);
}

// A plain double-precision Gauss-Newton fit from the true parameters, with the parameters'
// standard errors from the inverse curvature and the residual variance.
struct Reference {
    std::vector<double> params;
    std::vector<double> errors;
};

// Takes full steps with no damping and no check that a step helped, so it relies on a start close
// to the answer. It runs a fixed 50 iterations without a convergence test.
Reference PlainFit(const ModelCurve& curve, const std::vector<float>& y, int first, int last,
                   std::vector<double> a) {
    const int n = curve.Terms();
    // Returns the curve's value at point i and fills g with its derivatives by each parameter.
    auto slopes = [&](const std::vector<double>& p, int i, std::vector<double>& g) {
        const double d = static_cast<double>(curve.x[i]) - static_cast<double>(curve.x0);
        switch (curve.model) {
            case FitModel::Gaussian: {
                // The Gaussian runs over the point number, not x, and p[1] is twice the variance:
                // a standard deviation of 30 points gives 2 * 30 * 30 = 1800.
                const double t = i - p[2];
                const double e = std::exp(-t * t / p[1]);
                g = {e, p[0] * e * t * t / (p[1] * p[1]), 2 * p[0] * e * t / p[1], 1};
                return p[0] * e + p[3];
            }
            case FitModel::Exponential: {
                const double e = std::exp(-p[1] * d);
                g = {e, -p[0] * d * e, 1};
                return p[0] * e + p[2];
            }
            default:
                g = {1, d};
                return p[1] * d + p[0];
        }
    };
    Matrix inverse;
    double squares = 0;
    for (int iteration = 0; iteration < 50; ++iteration) {
        Matrix m(n, std::vector<double>(2 * n, 0.0));
        std::vector<double> beta(n, 0.0), g;
        // Starts again in each iteration, so what remains after the loop is the sum from the last
        // pass alone, which the variance below needs.
        squares = 0;
        for (int i = first; i <= last; ++i) {
            const double r = y[i] - slopes(a, i, g);
            squares += r * r;
            for (int k = 0; k < n; ++k) {
                beta[k] += r * g[k];
                for (int l = 0; l < n; ++l) {
                    m[k][l] += g[k] * g[l];
                }
            }
        }
        for (int k = 0; k < n; ++k) {
            m[k][n + k] = 1;
        }
        // Gauss-Jordan on [alpha | I] with partial pivoting.
        for (int k = 0; k < n; ++k) {
            int best = k;
            for (int i = k + 1; i < n; ++i) {
                best = std::fabs(m[i][k]) > std::fabs(m[best][k]) ? i : best;
            }
            std::swap(m[k], m[best]);
            // Copied before the loop, because dividing the row also changes m[k][k] itself; f
            // below is copied for the same reason.
            const double pivot = m[k][k];
            for (double& v : m[k]) {
                v /= pivot;
            }
            for (int i = 0; i < n; ++i) {
                if (i != k) {
                    const double f = m[i][k];
                    for (int j = 0; j < 2 * n; ++j) {
                        m[i][j] -= f * m[k][j];
                    }
                }
            }
        }
        inverse = m;
        for (int k = 0; k < n; ++k) {
            for (int l = 0; l < n; ++l) {
                // The right half now holds the inverse of alpha, so this adds inverse times beta,
                // the whole Gauss-Newton step.
                a[k] += m[k][n + l] * beta[l];
            }
        }
    }
    // Divides by the points less the fitted parameters: 400 points and the Gaussian's 4 parameters
    // leave 396. The stretch must hold more points than parameters.
    const double variance = squares / (last - first + 1 - n);
    Reference ref{a, {}};
    for (int k = 0; k < n; ++k) {
        ref.errors.push_back(std::sqrt(variance * inverse[k][n + k]));
    }
    return ref;
}

TEST(IterateFit, NoisyCountsFitAsThePlainReferenceDoesToATenthOfAStandardError) {
    constexpr int kPoints = 400;
    // The fixed seed repeats the same counts on one library, but the standard leaves the Poisson
    // algorithm open, so other libraries may draw others. Both fits see the same counts, so the
    // test compares them with each other and not with stored numbers.
    std::mt19937 random(785);
    std::vector<float> index(kPoints + 1), x(kPoints + 1);
    for (int i = 1; i <= kPoints; ++i) {
        index[i] = static_cast<float>(i);
        x[i] = 0.5f * static_cast<float>(i) + 10.0f;
    }
    auto poisson = [&](double mean) {
        return static_cast<float>(std::poisson_distribution<int>(mean)(random));
    };
    struct Case {
        const char* name;
        FitModel model;
        const float* x;
        std::vector<double> truth;
        // Takes the point number i and the distance d from the first x; the Gaussian uses the one,
        // the other two models the other.
        double (*mean)(const std::vector<double>& p, double i, double d);
    };
    const Case cases[] = {
        {"linear",
         FitModel::Linear,
         x.data(),
         {300, 1.5},
         [](const std::vector<double>& p, double, double d) { return p[1] * d + p[0]; }},
        {"gaussian",
         FitModel::Gaussian,
         index.data(),
         {800, 2 * 30.0 * 30.0, 210, 50},
         [](const std::vector<double>& p, double i, double) {
             return p[0] * std::exp(-(i - p[2]) * (i - p[2]) / p[1]) + p[3];
         }},
        {"exponential",
         FitModel::Exponential,
         x.data(),
         {1000, 1.0 / 40, 30},
         [](const std::vector<double>& p, double, double d) {
             return p[0] * std::exp(-p[1] * d) + p[2];
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> y(kPoints + 1);
        for (int i = 1; i <= kPoints; ++i) {
            y[i] = poisson(c.mean(c.truth, i, c.x[i] - c.x[1]));
        }
        const ModelCurve curve{c.model, c.x, c.x[1]};
        const FitStart start = StartingParameters(c.model, c.x, y.data(), 1, kPoints, {});
        ASSERT_FALSE(start.refusal);
        FitParams a = start.params;
        const FitRun run =
            IterateFit(curve, FitStretch{y.data(), 1, kPoints}, a, [](float) { return false; });
        EXPECT_EQ(run.end, FitStepEnd::Accepted);
        // The true parameters give the reference its close start, while the fit under test had to
        // begin from StartingParameters.
        const Reference ref = PlainFit(curve, y, 1, kPoints, c.truth);
        for (int k = 0; k < curve.Terms(); ++k) {
            EXPECT_NEAR(a[k], ref.params[k], 0.1 * ref.errors[k]) << "P" << k + 1;
        }
    }
}

}  // namespace
