// The fit command: each model through the whole dialogue with its texts and curve, the prompt of
// an active fit, fits given up or refused leaving the fit on the screen as it was, F1 ending the
// iterations, the weighting chosen on the model list or refused, and the box of the errors.

#include "fitting/curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "display/plot.h"
#include "fitting/fit_models.h"
#include "fitting/least_squares.h"
#include "fitting/weightings.h"
#include "processing/trace_counts.h"
#include "trace_program.h"

namespace {

constexpr char kActivePrompt[] = "F1: New Fit   F2: Deactivate Current Fit";
constexpr char kChiSquare[] = "chi\xFD =";
constexpr int kPoints = 30;
// Keys the iterations' polls must not take: they come long after the fit is done.
constexpr uint32_t kLater = 1000;

// A finished scan of 30 points on the left axis against x = 0, 0.5, 1, ...; the right axis
// shows nothing.
class FitCommandTest : public testing::Test, protected TraceProgram {
  protected:
    FitCommandTest() {
        FinishScan(kPoints);
        p.scan.axisChannel = {kChannelA, kChannelNull, kChannelIndex};
        for (int i = 1; i <= kPoints; ++i) {
            p.traces.values[3][i] = 0.5f * static_cast<float>(i - 1);
        }
        SetRange(3, 0, 0.5f * (kPoints - 1));
        SetRange(1, 0, 200);
    }
    void SetTrace(float (*y)(float x, int i)) {
        for (int i = 1; i <= kPoints; ++i) {
            p.traces.values[1][i] = y(p.traces.values[3][i], i);
        }
        RedrawTraces(p);
    }

    void PushKeys(const std::vector<uint8_t>& scans) {
        for (uint8_t scan : scans) {
            PushScan(scan);
        }
    }
    // The model list from its current entry, `down` entries further, Enter; the region of all
    // points.
    void PushFit(int down) {
        PushDown(down);
        PushKeys({kScanEnter, kScanHome, kScanEnter, kScanPgUp, kScanEnter});
    }
    void PushLater() { PushScan(kScanEnter, kLater); }

    // The text drawn after a fit: the last prompt-line text that begins with the formula.
    std::string ResultText(const std::string& formula) const {
        std::string found;
        for (const std::string& text : PromptTexts()) {
            if (text.rfind(formula, 0) == 0) {
                found = text;
            }
        }
        return found;
    }
    // The parameter line's numbers by their labels ("a", "b", "c", "w", "x\xF8").
    static std::map<std::string, float> Parameters(const std::string& line) {
        std::map<std::string, float> values;
        size_t at = line.find('=');
        while (at != std::string::npos) {
            size_t start = at;
            while (start > 0 && line[start - 1] != ' ') {
                --start;
            }
            values[line.substr(start, at - start)] = std::stof(line.substr(at + 1, 11));
            at = line.find('=', at + 1);
        }
        return values;
    }

    // The texts drawn that begin with `start`, such as a box's row padded with blanks.
    long DrawnStarting(const std::string& start) const {
        return std::ranges::count_if(host.strings, [&](const FakeHost::DrawnString& s) {
            return s.text.rfind(start, 0) == 0;
        });
    }

    uint8_t Highlight() const { return static_cast<uint8_t>(p.colours.Of(Pen::Highlight)); }
    // Whether the highlight is on the pixel of (x, y) or one above or below it.
    bool HighlightNear(float x, float y) const {
        const GfxPoint at = PlotPosition(p, x, y, 1);
        bool found = false;
        for (int dy = -1; dy <= 1; ++dy) {
            found = found || gfx.pages[0].At(at.x, at.y + dy) == Highlight();
        }
        return found;
    }
    std::vector<uint8_t> PlotPixels() const {
        const GfxRect& r = p.screen.plotInterior;
        std::vector<uint8_t> pixels;
        for (int y = r.y0; y <= r.y1; ++y) {
            for (int x = r.x0; x <= r.x1; ++x) {
                pixels.push_back(gfx.pages[0].At(x, y));
            }
        }
        return pixels;
    }
    bool PlotHas(uint8_t colour) const {
        const std::vector<uint8_t> pixels = PlotPixels();
        return std::ranges::find(pixels, colour) != pixels.end();
    }

    // A straight line fitted over every point, left on the screen.
    void FitALine() {
        SetTrace([](float x, int) { return 2.0f * x + 1.0f; });
        PushFit(0);
        PushLater();
        FitCommand(p);
        ASSERT_TRUE(p.fit.fitActive);
    }
};

TEST(FitState, StartsWithEveryFieldZero) {
    const FitState fit;
    EXPECT_FALSE(fit.fitActive);
    EXPECT_EQ(fit.fitModel, FitModel::Linear);
    EXPECT_EQ(fit.fitAxis, 0);
    EXPECT_EQ(fit.fitFirst, 0);
    EXPECT_EQ(fit.fitLast, 0);
    EXPECT_EQ(fit.fitTerms, 0);
    EXPECT_EQ(fit.fitParam, (FitParams{}));
    EXPECT_EQ(fit.listedModel, FitModel::Linear);
    EXPECT_EQ(fit.weighting, FitWeighting::None);
    EXPECT_EQ(fit.fitWeighting, FitWeighting::None);
    EXPECT_EQ(fit.fitError, (FitParams{}));
    EXPECT_EQ(fit.fitReducedChiSquare, 0.0f);
}

float Line(float x, int) {
    return 2.0f * x + 1.0f;
}
float Peak(float, int i) {
    const float t = static_cast<float>(i) - 14.5f;
    return 150.0f * std::exp(-(t * t) / 20.0f) + 10.0f;
}
float Decay(float x, int) {
    return 100.0f * std::exp(-x / 5.0f) + 10.0f;
}
float Lorentz(float x, int) {
    const float u = (x - 7.0f) / 1.5f;
    return 150.0f / (1.0f + u * u) + 10.0f;
}
float TwoDecays(float x, int) {
    return 100.0f * std::exp(-x) + 50.0f * std::exp(-x / 5.0f) + 10.0f;
}

TEST_F(FitCommandTest, EachModelFitsExactDataAndShowsItsFormulaAndParameters) {
    struct Case {
        const char* name;
        float (*y)(float, int);
        int down;  // from the entry highlighted last
        FitModel model;
        const char* formula;
        std::map<std::string, float> parameters;
    };
    const Case cases[] = {
        {"linear",
         Line,
         0,
         FitModel::Linear,
         " y = a\xFA(x-x\xF8) + b :  ",
         {{"a", 2.0f}, {"b", 1.0f}, {"x\xF8", 0.0f}}},
        {"gaussian",
         Peak,
         1,
         FitModel::Gaussian,
         "y=c+a\xFA"
         "exp[-(x-x\xF8)\xFD/w] ",
         {{"c", 10.0f}, {"a", 150.0f}, {"x\xF8", 14.5f}, {"w", 20.0f}}},
        // b is the reciprocal of the fitted P2.
        {"exponential",
         Decay,
         1,
         FitModel::Exponential,
         "y=c+a\xFA"
         "exp[-(x-x\xF8)/b] ",
         {{"c", 10.0f}, {"a", 100.0f}, {"b", 5.0f}, {"x\xF8", 0.0f}}},
        {"lorentzian",
         Lorentz,
         1,
         FitModel::Lorentzian,
         "y=c+a/[1+((x-x\xF8)/w)\xFD] ",
         {{"c", 10.0f}, {"a", 150.0f}, {"x\xF8", 7.0f}, {"w", 1.5f}}},
        // The lives t and T are the reciprocals of the fitted rates; x0 is left off the line.
        {"two decays",
         TwoDecays,
         1,
         FitModel::DoubleExponential,
         "2 Exp: ",
         {{"c", 10.0f}, {"a", 100.0f}, {"t", 1.0f}, {"A", 50.0f}, {"T", 5.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.strings.clear();
        p.fit.fitActive = false;
        SetTrace(c.y);
        const std::vector<uint8_t> traces = PlotPixels();
        PushFit(c.down);
        PushLater();
        FitCommand(p);
        EXPECT_TRUE(host.keys.empty());
        EXPECT_GE(Drawn(kChiSquare), 1);
        EXPECT_EQ(p.fit.fitModel, c.model);
        EXPECT_EQ(p.fit.fitAxis, 1);
        EXPECT_EQ(p.fit.fitFirst, 1);
        EXPECT_EQ(p.fit.fitLast, kPoints);
        EXPECT_EQ(p.fit.fitTerms, TermsOf(c.model));
        const std::string text = ResultText(c.formula);
        ASSERT_FALSE(text.empty());
        const std::map<std::string, float> shown = Parameters(text.substr(strlen(c.formula)));
        ASSERT_EQ(shown.size(), c.parameters.size()) << text;
        for (const auto& [label, value] : c.parameters) {
            ASSERT_TRUE(shown.contains(label)) << label << " in " << text;
            EXPECT_NEAR(shown.at(label), value, 1e-3f * std::max(1.0f, std::fabs(value))) << label;
        }
        if (c.model == FitModel::Exponential) {
            EXPECT_NEAR(shown.at("b"), 1.0f / p.fit.fitParam[1], 1e-4f * shown.at("b"));
        }
        // The curve runs over the traces; the region's lines are gone.
        EXPECT_TRUE(PlotHas(Highlight()));
        const std::vector<uint8_t> fitted = PlotPixels();
        RedrawTraces(p);
        EXPECT_EQ(PlotPixels(), fitted);  // the redraw draws the curve again
        EXPECT_NE(fitted, traces);
    }
}

TEST_F(FitCommandTest, TheCurveIsRedrawnWithTheTracesUntilTheFitIsSwitchedOff) {
    FitALine();
    // Halfway between points 10 and 11 only the curve can be.
    EXPECT_TRUE(HighlightNear(4.75f, 10.5f));
    SetRange(1, 0, 100);
    RedrawTraces(p);
    EXPECT_TRUE(HighlightNear(4.75f, 10.5f));
    p.fit.fitActive = false;
    RedrawTraces(p);
    EXPECT_FALSE(PlotHas(Highlight()));
}

TEST_F(FitCommandTest, EscAtTheActiveFitsPromptLeavesTheCurve) {
    FitALine();
    const FitState fit = p.fit;
    const std::vector<uint8_t> plot = PlotPixels();
    host.strings.clear();
    PushKeys({kScanEnter, kScanDown, kScanEsc});  // other keys are passed over
    FitCommand(p);
    EXPECT_EQ(Drawn(kActivePrompt), 1);
    EXPECT_TRUE(p.fit.fitActive);
    EXPECT_EQ(p.fit.fitParam, fit.fitParam);
    EXPECT_EQ(PlotPixels(), plot);
    EXPECT_TRUE(host.keys.empty());
}

TEST_F(FitCommandTest, F2SwitchesTheFitOffEvenWhenTheNewOneIsGivenUp) {
    FitALine();
    PushFunctionKey(2);
    PushEsc();  // in the model list
    FitCommand(p);
    EXPECT_FALSE(p.fit.fitActive);
    EXPECT_FALSE(PlotHas(Highlight()));
    RedrawTraces(p);
    EXPECT_FALSE(PlotHas(Highlight()));
}

// A new fit over the active one, given up or refused before any step of it was accepted.
TEST_F(FitCommandTest, ANewFitGivenUpOrRefusedLeavesTheActiveFitAsItWas) {
    struct Case {
        const char* name;
        bool bothAxes;  // the axis is asked for
        std::vector<uint8_t> keys;
        const char* message;
    };
    const Case cases[] = {
        {"Esc in the axis choice", true, {kScanEsc}, nullptr},
        {"Esc in the model list", false, {kScanDown, kScanEsc}, nullptr},
        {"Esc in the first pick", false, {kScanEnter, kScanHome, kScanEsc}, nullptr},
        {"Esc in the second pick", false, {kScanEnter, kScanHome, kScanEnter, kScanEsc}, nullptr},
        {"both picks on one point",
         false,
         {kScanEnter, kScanHome, kScanEnter, kScanHome, kScanEnter},
         " Invalid Boundaries!  Select Region"},
        {"a gaussian over two points",
         false,
         {kScanDown, kScanEnter, kScanPgUp, kScanEnter, kScanLeft, kScanEnter},  // 30, then 29
         " Too Few Points for Fit! "},
    };
    FitALine();
    const FitState fit = p.fit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.scan.axisChannel[1] = c.bothAxes ? kChannelB : kChannelNull;
        RedrawTraces(p);
        const std::vector<uint8_t> plot = PlotPixels();
        p.fit.listedModel = FitModel::Linear;
        PushFunctionKey(1);
        PushKeys(c.keys);
        if (c.message != nullptr) {
            PushLater();
        }
        host.strings.clear();
        FitCommand(p);
        EXPECT_TRUE(host.keys.empty());
        EXPECT_TRUE(p.fit.fitActive);
        EXPECT_EQ(p.fit.fitModel, fit.fitModel);
        EXPECT_EQ(p.fit.fitAxis, fit.fitAxis);
        EXPECT_EQ(p.fit.fitFirst, fit.fitFirst);
        EXPECT_EQ(p.fit.fitLast, fit.fitLast);
        EXPECT_EQ(p.fit.fitTerms, fit.fitTerms);
        EXPECT_EQ(p.fit.fitParam, fit.fitParam);
        if (c.message != nullptr) {
            EXPECT_EQ(Drawn(c.message), 1);
        }
        EXPECT_EQ(Drawn(kChiSquare), 0);
        EXPECT_EQ(PlotPixels(), plot);  // the old curve, and no region lines
    }
}

TEST_F(FitCommandTest, TheModelListOpensOnTheEntryHighlightedLastEvenAfterEsc) {
    SetTrace(Peak);
    PushDown(1);
    PushEsc();
    FitCommand(p);
    EXPECT_FALSE(p.fit.fitActive);
    EXPECT_EQ(p.fit.listedModel, FitModel::Gaussian);
    PushFit(0);
    PushLater();
    FitCommand(p);
    EXPECT_TRUE(p.fit.fitActive);
    EXPECT_EQ(p.fit.fitModel, FitModel::Gaussian);
}

TEST_F(FitCommandTest, RegionsAModelCannotFitEndWithAMessageAndNothingFitted) {
    struct Case {
        const char* name;
        float (*y)(float, int);
        int down;
        std::vector<uint8_t> picks;
        const char* message;
    };
    const Case cases[] = {
        {"a gaussian over two points",
         Peak,
         1,
         {kScanPgUp, kScanEnter, kScanLeft, kScanEnter},
         " Too Few Points for Fit! "},
        // y(15) = y(1): the peak's height starts at 0, and its width and centre with it.
        {"a flat gaussian start",
         [](float, int i) { return i == 1 || i == 15 ? 5.0f : 9.0f; },
         1,
         {kScanHome, kScanEnter, kScanPgUp, kScanEnter},
         " Fit Failed!  Singular Matrix "},
        {"an exponential from 0",
         [](float, int i) { return i == 1 ? 0.0f : 50.0f; },
         2,
         {kScanHome, kScanEnter, kScanPgUp, kScanEnter},
         " Fit Failed!  Singular Matrix "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTrace(c.y);
        const std::vector<uint8_t> plot = PlotPixels();
        host.strings.clear();
        p.fit.listedModel = FitModel::Linear;
        PushDown(c.down);
        PushEnter();
        PushKeys(c.picks);
        PushLater();
        FitCommand(p);
        EXPECT_TRUE(host.keys.empty());
        EXPECT_EQ(Drawn(c.message), 1);
        EXPECT_FALSE(p.fit.fitActive);
        EXPECT_EQ(PlotPixels(), plot);
    }
}

TEST_F(FitCommandTest, AnExponentialWhoseEndsShareXAndALineOverOneXAreRefused) {
    SetTrace(Decay);
    p.traces.values[3][kPoints] = 0.0f;  // the last point back at x = 0
    struct Case {
        int down;
        const char* message;
    };
    for (const Case& c : {Case{2, " Fit Failed!  No Width in X "}}) {
        host.strings.clear();
        p.fit.listedModel = FitModel::Linear;
        PushFit(c.down);
        PushLater();
        FitCommand(p);
        EXPECT_EQ(Drawn(c.message), 1);
        EXPECT_FALSE(p.fit.fitActive);
    }
    for (int i = 1; i <= kPoints; ++i) {
        p.traces.values[3][i] = 3.0f;
    }
    host.strings.clear();
    p.fit.listedModel = FitModel::Linear;
    PushFit(0);
    PushLater();
    FitCommand(p);
    EXPECT_EQ(Drawn(" Fit Failed!  Singular Matrix "), 1);
    EXPECT_FALSE(p.fit.fitActive);
}

TEST_F(FitCommandTest, F1DuringTheIterationsKeepsTheStepJustShown) {
    SetTrace([](float x, int i) { return Decay(x, i) + static_cast<float>(i % 4); });
    PushFit(2);
    PushFunctionKey(1);  // taken by the poll after the first step
    PushLater();
    FitCommand(p);
    EXPECT_EQ(Drawn(kChiSquare), 1);
    ASSERT_TRUE(p.fit.fitActive);
    const float* x = p.traces.values[3].data();
    const float* y = p.traces.values[1].data();
    FitParams one = StartingParameters(FitModel::Exponential, x, y, 1, kPoints, {}).params;
    float chi2 = -100.0f;
    float lambda = kStartingLambda;
    ASSERT_EQ(FitStep(ModelCurve{FitModel::Exponential, x, x[1]}, FitStretch{y, 1, kPoints}, one,
                      chi2, lambda),
              FitStepEnd::Accepted);
    EXPECT_EQ(p.fit.fitParam, one);
}

}  // namespace

namespace {

// The left trace as counts of A, so that it takes weights.
class WeightedFitTest : public FitCommandTest {
  protected:
    void SetCounts(int (*y)(int i)) {
        for (int i = 1; i <= kPoints; ++i) {
            p.data.countsA[i] = y(i);
        }
        RecomputeTrace(p.scan, p.data, p.traces, 1);
        RedrawTraces(p);
    }
    void PushW(int times) {
        for (int i = 0; i < times; ++i) {
            host.PushKey('w', kScanW);
        }
    }
};

int Ramp(int i) {
    return 10 * i;
}

TEST_F(WeightedFitTest, WOnTheModelListCyclesTheWeightingShownBesideIt) {
    SetCounts(Ramp);
    PushW(4);  // POIS, MLE, NONE, POIS
    PushFit(0);
    PushLater();
    FitCommand(p);
    ASSERT_TRUE(p.fit.fitActive);
    EXPECT_EQ(DrawnStarting("W: Weights NONE "), 2);
    EXPECT_EQ(DrawnStarting("W: Weights POIS "), 2);
    EXPECT_EQ(DrawnStarting("W: Weights MLE "), 1);
    // Beneath the weighting, what it is good for, each row as long as the longest.
    for (const WeightingEntry& entry : Weightings()) {
        for (const char* row : entry.hint) {
            std::string text = row;
            ASSERT_LE(text.size(), static_cast<size_t>(kWeightingHintChars)) << text;
            text.resize(kWeightingHintChars, ' ');
            // Measured weights are not offered for the one pass this trace has.
            const int times = entry.weighting == FitWeighting::Measured     ? 0
                              : entry.weighting == FitWeighting::Likelihood ? 1
                                                                            : 2;
            EXPECT_EQ(Drawn(text), times) << row;
        }
    }
    EXPECT_EQ(p.fit.weighting, FitWeighting::Poisson);
    EXPECT_EQ(p.fit.fitWeighting, FitWeighting::Poisson);
    // The model list, its five entries in order, the first three where they always were.
    for (const char* model : {"Linear", "Gaussian", "Exponential", "Lorentzian", "2 Exp + Const"}) {
        EXPECT_EQ(Drawn(model), 1) << model;
    }
}

TEST_F(WeightedFitTest, ATraceThatHoldsNoCountsRefusesWeightsWithItsReason) {
    SetTrace(Line);  // values of their own, not the counts of A
    const char* refusal = WeightingRefusal(p, FitWeighting::Poisson, 1);
    ASSERT_NE(refusal, nullptr);
    PushW(1);
    PushEnter();  // the message box
    PushFit(0);
    PushLater();
    FitCommand(p);
    EXPECT_EQ(Drawn(refusal), 1);
    EXPECT_EQ(DrawnStarting("W: Weights NONE "), 2);
    EXPECT_EQ(DrawnStarting("W: Weights POIS "), 0);
    EXPECT_EQ(DrawnStarting("W: Weights MLE "), 0);
    EXPECT_EQ(p.fit.fitWeighting, FitWeighting::None);
    EXPECT_TRUE(p.fit.fitActive);  // fitted without weights
}

// A refused weighting is never set, from the keys as from a client: W passes over the
// weightings the trace refuses, telling the first reason once, to the next one it takes.
TEST_F(WeightedFitTest, WPassesOverTheWeightingsATraceRefusesToTheNextItTakes) {
    struct Case {
        const char* name;
        FitWeighting from;
        bool counts;  // the trace holds the counts of A
        FitWeighting to;
        long refusals;  // message boxes with the reason
    };
    const std::vector<Case> cases{
        {"counts, from none", FitWeighting::None, true, FitWeighting::Poisson, 0},
        {"counts, from the likelihood", FitWeighting::Likelihood, true, FitWeighting::None, 0},
        {"no counts, from none", FitWeighting::None, false, FitWeighting::None, 1},
        {"no counts, from Poisson weights", FitWeighting::Poisson, false, FitWeighting::None, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.strings.clear();
        if (c.counts) {
            SetCounts(Ramp);
        } else {
            SetTrace(Line);
        }
        p.fit.weighting = c.from;
        const char* refusal = WeightingRefusal(p, FitWeighting::Poisson, 1);
        PushW(1);
        if (!c.counts) {
            PushEnter();  // the message box
        }
        PushScan(kScanEsc);  // the model list given up
        p.fit.fitActive = false;
        FitCommand(p);
        EXPECT_EQ(p.fit.weighting, c.to);
        EXPECT_EQ(refusal != nullptr ? Drawn(refusal) : 0, c.refusals);
        EXPECT_FALSE(p.fit.fitActive);
    }
}

TEST_F(WeightedFitTest, ATraceChangedAfterItsWeightingWasChosenIsNotFitted) {
    SetCounts(Ramp);
    ASSERT_EQ(SetFitWeighting(p, FitWeighting::Likelihood, 1), nullptr);
    p.traces.values[1][4] = 41.5f;  // as the cursor's data edit leaves it
    PushFit(0);
    PushEnter();  // the message box
    FitCommand(p);
    EXPECT_EQ(Drawn(WeightingRefusal(p, FitWeighting::Likelihood, 1)), 1);
    EXPECT_FALSE(p.fit.fitActive);
    EXPECT_EQ(Drawn(kChiSquare), 0);
}

TEST_F(FitCommandTest, AFitShowsItsStandardErrorsAndReducedChiSquareInABoxOfItsOwn) {
    // A line with residuals of +1 and -1 in turn: the closed form of least squares gives the
    // errors, the residual variance scaling them.
    SetTrace([](float x, int i) { return 2.0f * x + 1.0f + (i % 2 == 0 ? 1.0f : -1.0f); });
    PushFit(0);
    PushLater();
    FitCommand(p);
    ASSERT_TRUE(p.fit.fitActive);
    double sx = 0, sxx = 0, sy = 0, sxy = 0;
    const int n = kPoints;
    for (int i = 1; i <= n; ++i) {
        const double x = p.traces.values[3][i], y = p.traces.values[1][i];
        sx += x;
        sxx += x * x;
        sy += y;
        sxy += x * y;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / n;  // at x0 = 0
    double squares = 0;
    for (int i = 1; i <= n; ++i) {
        const double r = p.traces.values[1][i] - (slope * p.traces.values[3][i] + intercept);
        squares += r * r;
    }
    const double variance = squares / (n - 2);
    const double centred = sxx - sx * sx / n;
    EXPECT_NEAR(p.fit.fitParam[1], slope, 1e-5);
    EXPECT_NEAR(p.fit.fitError[1], std::sqrt(variance / centred), 1e-4 * std::sqrt(variance));
    EXPECT_NEAR(p.fit.fitError[0], std::sqrt(variance * (1.0 / n + sx * sx / (n * n) / centred)),
                1e-4 * std::sqrt(variance));
    EXPECT_NEAR(p.fit.fitReducedChiSquare, variance, 1e-4 * variance);
    // The box: each quantity with its error, the weighting and the reduced chi-square; the
    // prompt line keeps its parameter line.
    auto drawnStarting = [&](const std::string& start) { return DrawnStarting(start); };
    EXPECT_EQ(drawnStarting("a = 2.0"), 1);
    EXPECT_EQ(drawnStarting("b = "), 1);
    EXPECT_NEAR(p.fit.fitParam[0], intercept, 1e-4);
    EXPECT_EQ(drawnStarting("x\xF8= 0.0000E+00 \xF1      ---"), 1);
    EXPECT_EQ(Drawn("Weights NONE, 28 deg. of freedom"), 1);
    // Without weights the figure is the residual variance, in the trace's units squared.
    EXPECT_EQ(drawnStarting("chi\xFD/dof ="), 0);
    EXPECT_EQ(drawnStarting("residual variance = "), 1);
    EXPECT_EQ(drawnStarting(" y = a\xFA(x-x\xF8) + b :  a= 2.0"), 1);
}

}  // namespace
