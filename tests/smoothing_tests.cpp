// Savitzky-Golay smoothing in place against a plain single-precision reference, the axis chooser
// that smoothing, trace arithmetic and the cursor share, and the smoothing command.

#include "processing/smoothing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "processing/choose_axis.h"
#include "trace_program.h"

namespace {

// The published windows as integers, first point to centre, with their normalisers.
struct Window {
    int n;
    // Holds (n + 1) / 2 entries with the centre last; Coefficients mirrors them into the full
    // window.
    std::vector<int> half;
    // The sum of the whole mirrored window, so a constant trace keeps its value: for 5 points, 2 *
    // (-3 + 12) + 17 = 35.
    int normaliser;
};
// The index is the choice passed to SmoothingCoefficients, so the order here must match the order
// of the choices there.
const Window kWindows[] = {
    {5, {-3, 12, 17}, 35},
    {11, {-36, 9, 44, 69, 84, 89}, 429},
    {17, {-21, -6, 7, 18, 27, 34, 39, 42, 43}, 323},
    {25, {-253, -138, -33, 62, 147, 222, 287, 342, 387, 422, 447, 462, 467}, 5175},
};

std::vector<float> Coefficients(const Window& w) {
    std::vector<float> c;
    for (int j = 0; j < w.n; ++j) {
        // Past the centre the index runs back down: with n = 5, j = 3 gives k = 1 (12) and j = 4
        // gives k = 0 (-3).
        const int k = j < static_cast<int>(w.half.size()) ? j : w.n - 1 - j;
        // One float division per coefficient. The tests compare results exactly, so another way of
        // rounding here would make them fail.
        c.push_back(static_cast<float>(w.half[static_cast<size_t>(k)]) /
                    static_cast<float>(w.normaliser));
    }
    return c;
}

// Every output from the untouched input, in single precision from 0 in window order, the end
// points standing in beyond the ends.
std::vector<float> Reference(const std::vector<float>& c, const std::vector<float>& x) {
    const int n = static_cast<int>(c.size());
    const int h = (n - 1) / 2;
    // An empty trace gives -1, so the loop below does not run and the clamp never sees an upper
    // bound below 0.
    const int last = static_cast<int>(x.size()) - 1;
    std::vector<float> out(x.size());
    for (int i = 0; i <= last; ++i) {
        float s = 0.0f;
        for (int j = 0; j < n; ++j) {
            // With 5 points and i = 0, j = 0, 1 and 2 all read x[0], then j = 3 reads x[1] and j =
            // 4 reads x[2]. The order of the additions decides the last bits of the sum.
            s += c[static_cast<size_t>(j)] * x[static_cast<size_t>(std::clamp(i + j - h, 0, last))];
        }
        out[static_cast<size_t>(i)] = s;
    }
    return out;
}

// Takes the trace by value because SmoothTrace overwrites its argument; the caller's copy stays
// usable as the input for Reference.
std::vector<float> Smoothed(std::span<const float> c, std::vector<float> x) {
    SmoothTrace(c, x);
    return x;
}

std::vector<float> Constant(int n, float v) {
    return std::vector<float>(static_cast<size_t>(n), v);
}
std::vector<float> Ramp(int n) {
    std::vector<float> x;
    for (int i = 1; i <= n; ++i) {
        // Steps of a quarter from -2.75 are exact in binary, so a deviation after smoothing comes
        // from the filter and not from the data.
        x.push_back(0.25f * static_cast<float>(i) - 3.0f);
    }
    return x;
}
// Counts with noise, as a scan gives them.
std::vector<float> Noisy(int n) {
    std::vector<float> x;
    uint32_t state = 785;
    for (int i = 1; i <= n; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, and the fixed start makes repeated calls give the
        // same values; a shorter trace is a prefix of a longer one. The top eight bits add 0 to
        // 255 counts.
        state = state * 1664525u + 1013904223u;
        x.push_back(1000.0f + 300.0f * std::sin(static_cast<float>(i) / 40.0f) +
                    static_cast<float>(state >> 24));
    }
    return x;
}

TEST(SmoothTrace, WindowsAreThePublishedCoefficientsInSinglePrecision) {
    for (int choice = 0; choice < kSmoothingChoices; ++choice) {
        SCOPED_TRACE(kWindows[choice].n);
        const std::span<const float> c = SmoothingCoefficients(choice);
        EXPECT_EQ(std::vector<float>(c.begin(), c.end()), Coefficients(kWindows[choice]));
    }
}

TEST(SmoothTrace, MatchesThePlainReferenceBitForBit) {
    struct Data {
        const char* name;
        std::vector<float> x;
    };
    // The short traces make a window overrun both ends at once: 7 points are fewer than the 12 on
    // either side of the centre of the 25-point window.
    const Data data[] = {
        {"constant", Constant(50, 1000.0f)},
        {"ramp", Ramp(60)},
        {"noisy 2000", Noisy(2000)},
        {"one point", {42.5f}},
        {"two points", {3.0f, -7.0f}},
        {"fewer points than half a window", Noisy(7)},
        {"fifteen points", Noisy(15)},
        {"a 25-point window and eight more", Noisy(32)},
        {"one more", Noisy(33)},
    };
    for (int choice = 0; choice < kSmoothingChoices; ++choice) {
        const std::vector<float> c = Coefficients(kWindows[choice]);
        for (const Data& d : data) {
            SCOPED_TRACE(testing::Message() << kWindows[choice].n << " points, " << d.name);
            EXPECT_EQ(Smoothed(SmoothingCoefficients(choice), d.x), Reference(c, d.x));
        }
    }
}

// The second pass must take the first pass's output as its input, with nothing carried over from
// the earlier call.
TEST(SmoothTrace, TwiceInARowFiltersTwice) {
    const std::vector<float> c = Coefficients(kWindows[0]);
    const std::vector<float> once = Smoothed(c, Noisy(300));
    const std::vector<float> twice = Smoothed(c, once);
    EXPECT_EQ(twice, Reference(c, Reference(c, Noisy(300))));
    // Guards against a second call that leaves the trace alone.
    EXPECT_NE(twice, once);
}

TEST(SmoothTrace, ConstantsRampInteriorsAndSinglePointsStayToRounding) {
    for (int choice = 0; choice < kSmoothingChoices; ++choice) {
        const int h = (kWindows[choice].n - 1) / 2;
        SCOPED_TRACE(kWindows[choice].n);
        const std::span<const float> c = SmoothingCoefficients(choice);
        for (float v : Smoothed(c, Constant(40, 1000.0f))) {
            EXPECT_FLOAT_EQ(v, 1000.0f);
        }
        const std::vector<float> ramp = Ramp(80);
        const std::vector<float> smoothedRamp = Smoothed(c, ramp);
        // From h to size - h - 1 the window meets no repeated end point, so the symmetric
        // coefficients give a straight line back. For 25 points that is index 12 to 67 of 80.
        for (size_t i = static_cast<size_t>(h); i < ramp.size() - static_cast<size_t>(h); ++i) {
            EXPECT_NEAR(smoothedRamp[i], ramp[i], 4e-6f) << "interior point " << i + 1;
        }
        // Repeating the first value puts higher values where the line would go on falling. With 5
        // points the result rises by 0.25 * (12 * 1 - 3 * 2) / 35, about 0.043.
        EXPECT_GT(smoothedRamp.front(), ramp.front()) << "the repeated first value bends it";
        EXPECT_FLOAT_EQ(Smoothed(c, {42.5f})[0], 42.5f);
    }
}

TEST(SmoothTrace, NoPointsIsLeftAtOnce) {
    SmoothTrace(SmoothingCoefficients(3), std::span<float>{});
    std::vector<float> trace{1.0f, 2.0f, 3.0f};
    // An empty span that points into live data: a stray write at its start would change the 2.
    SmoothTrace(SmoothingCoefficients(3), std::span<float>(trace).subspan(1, 0));
    EXPECT_EQ(trace, (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

TEST(SmoothTrace, PointsPastTheCompleteOnesAreNeitherReadNorChanged) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN spreads through sums, so reading even one point past the tenth would spoil an output and
    // fail the comparison.
    std::vector<float> trace(30, nan);
    const std::vector<float> x = Noisy(10);
    std::copy(x.begin(), x.end(), trace.begin());
    SmoothTrace(SmoothingCoefficients(3), std::span<float>(trace).first(10));
    EXPECT_EQ(std::vector<float>(trace.begin(), trace.begin() + 10),
              Reference(Coefficients(kWindows[3]), x));
    // NaN is unequal to itself, so the untouched tail needs isnan instead of a comparison with a
    // copy.
    EXPECT_TRUE(
        std::all_of(trace.begin() + 10, trace.end(), [](float v) { return std::isnan(v); }));
}

TEST(SmoothTrace, RefusesAWindowThatIsNotOddOrLongerThan25) {
    std::vector<float> x = Noisy(40);
    for (size_t n : {0u, 1u, 4u, 26u, 27u}) {
        SCOPED_TRACE(n);
        // The coefficients add up to about 1 and so are plausible; the length alone is the reason
        // for refusal, and a length of 1 is refused although it is odd. The max avoids dividing by
        // zero for the empty window.
        const std::vector<float> c(n, 1.0f / static_cast<float>(std::max<size_t>(n, 1)));
        EXPECT_THROW(SmoothTrace(c, x), std::invalid_argument);
    }
    // The refusal has to come before the first write to the trace.
    EXPECT_EQ(x, Noisy(40));
}

class ChooseAxisTest : public testing::Test, protected TraceProgram {};

TEST_F(ChooseAxisTest, AsksOnlyWhenBothAxesShowAChannel) {
    constexpr char kPrompt[] = " F1: Left Axis       F2: Right Axis";
    struct Case {
        const char* name;
        int left;
        int right;
        std::vector<uint8_t> keys;
        int axis;
        bool cancelled;
        bool asked;
    };
    // With one channel shown its axis is returned unasked, and with none the left. Keys other than
    // F1, F2 and Esc are passed over, and Esc returns 0.
    const Case cases[] = {
        {"both, F1", kChannelA, kChannelB, {FunctionKeyScan(1)}, 1, false, true},
        {"both, F2 after other keys",
         kChannelA,
         kChannelB,
         {FunctionKeyScan(3), kScanEnter, 30, kScanRight, FunctionKeyScan(2)},
         2,
         false,
         true},
        {"both, Esc", kChannelA, kChannelB, {kScanEsc}, 0, true, true},
        {"only the right", kChannelNull, kChannelB, {}, 2, false, false},
        {"only the left", kChannelA, kChannelNull, {}, 1, false, false},
        {"neither", kChannelNull, kChannelNull, {}, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.strings.clear();
        p.scan.axisChannel = {static_cast<int16_t>(c.left), static_cast<int16_t>(c.right),
                              kChannelIndex};
        // The cases that are not cancelled expect false afterwards, so ChooseAxis has to clear the
        // old flag itself, even when it does not ask.
        p.cancel = true;  // left from an earlier step
        for (uint8_t scan : c.keys) {
            PushScan(scan);
        }
        EXPECT_EQ(ChooseAxis(p), c.axis);
        EXPECT_EQ(p.cancel, c.cancelled);
        EXPECT_EQ(Drawn(kPrompt), c.asked ? 1 : 0);
        // A key left in the queue would also be read by the next case.
        EXPECT_TRUE(host.keys.empty());
    }
}

class SmoothCommandTest : public testing::Test, protected TraceProgram {
  protected:
    SmoothCommandTest() {
        FinishScan(30);
        p.traces.values[1].fill(0.0f);
        const std::vector<float> left = Noisy(30);
        // Points count from 1 in the trace arrays, hence the offset; element 0 stays 0.
        std::copy(left.begin(), left.end(), p.traces.values[1].begin() + 1);
        for (int i = 1; i <= 30; ++i) {
            // Repeats 1, 2, 3, 0, unlike the left trace, so smoothing the wrong axis shows up.
            p.traces.values[2][i] = static_cast<float>(i % 4);
        }
    }
};

TEST_F(SmoothCommandTest, SmoothsTheChosenTraceWithTheChosenWindowAndRemembersTheWindow) {
    const std::vector<float> left = Trace(1, 30);
    const std::vector<float> right = Trace(2, 30);
    // The keys are queued before the command runs, in the order it asks: axis first, then window.
    PushFunctionKey(2);  // the right axis
    PushDown(1);         // "11 pt."
    PushEnter();
    MarkPlot();
    SmoothCommand(p);
    EXPECT_EQ(Trace(2, 30), Reference(Coefficients(kWindows[1]), right));
    EXPECT_EQ(Trace(1, 30), left);
    EXPECT_EQ(Drawn("Savitsky-Golay n-point smooth: select n"), 1);
    EXPECT_FALSE(PlotMarked()) << "the traces are redrawn";

    PushFunctionKey(1);
    // No Down this time: Enter alone must pick the 11-point window again.
    PushEnter();  // the window picked last is offered first
    SmoothCommand(p);
    EXPECT_EQ(Trace(1, 30), Reference(Coefficients(kWindows[1]), left));
    EXPECT_EQ(p.processing.smoothChoice, 1);
}

TEST_F(SmoothCommandTest, EscInTheChooserOrTheListChangesNothingAndDrawsNoTraces) {
    const std::vector<std::vector<uint8_t>> keySets = {{kScanEsc},
                                                       {FunctionKeyScan(1), kScanDown, kScanEsc}};
    for (const auto& keys : keySets) {
        // A value that neither key set would pick, so an Esc that still stored the moved list
        // position would be noticed.
        p.processing.smoothChoice = 2;
        for (uint8_t scan : keys) {
            PushScan(scan);
        }
        const std::vector<float> left = Trace(1, 30);
        MarkPlot();
        SmoothCommand(p);
        EXPECT_EQ(Trace(1, 30), left);
        EXPECT_TRUE(PlotMarked());
        EXPECT_EQ(p.processing.smoothChoice, 2);
        EXPECT_TRUE(host.keys.empty());
    }
}

}  // namespace
