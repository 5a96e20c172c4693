// Whether a trace holds counts: by its channel, after Calc and smoothing (driven by their keys),
// and after its values were replaced; the weighting a trace refuses, and the standard deviation
// of its points.

#include "processing/trace_counts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "fitting/curve_fit.h"
#include "processing/calc.h"
#include "processing/smoothing.h"
#include "trace_program.h"

namespace {

constexpr int kPoints = 5;

// A finished scan of 5 points: A = 10, 20, .., B = 1, 2, ..; left axis A, right axis B.
struct CountsProgram : TraceProgram {
    CountsProgram() {
        FinishScan(kPoints);
        for (int i = 1; i <= kPoints; ++i) {
            p.data.countsA[i] = 10 * i;
            p.data.countsB[i] = i;
        }
        Show(kChannelA, kChannelB);
    }
    void Show(int16_t left, int16_t right) {
        p.scan.axisChannel = {left, right, kChannelIndex};
        RecomputeTrace(p.scan, p.data, p.traces, 1);
        RecomputeTrace(p.scan, p.data, p.traces, 2);
    }
    // Calc on the left trace: the operation `operation` lines down the list, with the operand
    // `operand` lines down its list (0 a constant, typed as `constant`).
    void CalcOnLeft(int operation, int operand, const char* constant = "") {
        PushFunctionKey(1);
        PushDown(operation);
        PushEnter();
        PushDown(operand);
        PushEnter();
        if (operand == 0) {
            host.PushText(constant);
        }
        PushEsc();
        CalcCommand(p);
    }
};

TEST(TraceCounts, ChannelsCalcAndSmoothingDecideWhatATraceHolds) {
    struct Case {
        const char* name;
        std::function<void(CountsProgram&)> make;
        std::optional<CountMix> mix;  // what the left trace then holds
        bool weighted;                // whether it takes a weighted fit
    };
    const Case cases[] = {
        {"A", [](CountsProgram&) {}, CountMix{1, 0}, true},
        {"B", [](CountsProgram& t) { t.Show(kChannelB, kChannelA); }, CountMix{0, 1}, true},
        {"A-B", [](CountsProgram& t) { t.Show(kChannelAMinusB, kChannelB); }, CountMix{1, -1},
         false},
        {"A/B", [](CountsProgram& t) { t.Show(kChannelAOverB, kChannelB); }, std::nullopt, false},
        {"Index", [](CountsProgram& t) { t.Show(kChannelIndex, kChannelB); }, std::nullopt, false},
        {"A + right axis B by Calc", [](CountsProgram& t) { t.CalcOnLeft(0, 2); }, CountMix{1, 1},
         true},
        {"A - right axis B by Calc", [](CountsProgram& t) { t.CalcOnLeft(1, 2); }, CountMix{1, -1},
         false},
        {"A + itself by Calc", [](CountsProgram& t) { t.CalcOnLeft(0, 1); }, CountMix{2, 0}, false},
        {"A + a constant", [](CountsProgram& t) { t.CalcOnLeft(0, 0, "1\r"); }, std::nullopt,
         false},
        {"A + 0 is no longer counts either", [](CountsProgram& t) { t.CalcOnLeft(0, 0, "0\r"); },
         std::nullopt, false},
        {"A * right axis B", [](CountsProgram& t) { t.CalcOnLeft(2, 2); }, std::nullopt, false},
        {"A smoothed",
         [](CountsProgram& t) {
             t.PushFunctionKey(1);
             t.PushEnter();
             SmoothCommand(t.p);
         },
         std::nullopt, false},
        {"A smoothed, then its channel chosen again",
         [](CountsProgram& t) {
             t.PushFunctionKey(1);
             t.PushEnter();
             SmoothCommand(t.p);
             t.Show(kChannelA, kChannelB);
         },
         CountMix{1, 0}, true},
        {"A with a point changed by hand",
         [](CountsProgram& t) { t.p.traces.values[1][3] = 31.0f; }, std::nullopt, false},
        {"A + B by Calc, then the data of a file loaded over it",
         [](CountsProgram& t) {
             t.CalcOnLeft(0, 2);
             for (int i = 1; i <= kPoints; ++i) {
                 t.p.data.countsA[i] = 7 * i;
                 t.p.traces.values[1][i] = static_cast<float>(7 * i);
             }
         },
         CountMix{1, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountsProgram t;
        c.make(t);
        EXPECT_EQ(TraceCountMix(t.p, 1), c.mix);
        for (FitWeighting w : {FitWeighting::Poisson, FitWeighting::Likelihood}) {
            t.p.fit.weighting = FitWeighting::None;
            const char* refusal = SetFitWeighting(t.p, w, 1);
            EXPECT_EQ(refusal == nullptr, c.weighted) << (refusal ? refusal : "");
            EXPECT_EQ(t.p.fit.weighting, c.weighted ? w : FitWeighting::None);
        }
        // No weighting is ever refused.
        EXPECT_EQ(SetFitWeighting(t.p, FitWeighting::None, 1), nullptr);
    }
}

TEST(TraceCounts, RefusalsSayWhyTheTraceTakesNoWeights) {
    CountsProgram t;
    t.Show(kChannelAOverB, kChannelAMinusB);
    const char* ratio = WeightingRefusal(t.p, FitWeighting::Poisson, 1);
    const char* difference = WeightingRefusal(t.p, FitWeighting::Likelihood, 2);
    ASSERT_NE(ratio, nullptr);
    ASSERT_NE(difference, nullptr);
    EXPECT_NE(std::string(ratio).find("No Counts"), std::string::npos) << ratio;
    EXPECT_NE(std::string(difference).find("Not Poisson"), std::string::npos) << difference;
}

TEST(TraceCounts, StandardDeviationsOfCountsAndOfTheirMixes) {
    CountsProgram t;
    // Point 3: A = 30, B = 3.
    EXPECT_FLOAT_EQ(*PointStandardDeviation(t.p, 1, 3), std::sqrt(30.0f));
    EXPECT_FLOAT_EQ(*PointStandardDeviation(t.p, 2, 3), std::sqrt(3.0f));
    t.Show(kChannelAMinusB, kChannelAOverB);
    EXPECT_FLOAT_EQ(*PointStandardDeviation(t.p, 1, 3), std::sqrt(33.0f));
    EXPECT_FALSE(PointStandardDeviation(t.p, 2, 3));
    t.Show(kChannelA, kChannelB);
    t.CalcOnLeft(0, 1);  // A + A: twice the counts, twice their deviation
    EXPECT_FLOAT_EQ(*PointStandardDeviation(t.p, 1, 3), 2.0f * std::sqrt(30.0f));
    EXPECT_FLOAT_EQ(CountStandardDeviation(t.p.data, CountMix{1, 1}, 4), std::sqrt(44.0f));
    EXPECT_FALSE(PointStandardDeviation(t.p, 3, 3));  // the x axis is no trace of counts
}

}  // namespace
