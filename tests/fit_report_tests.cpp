// What a fit reports beside its figures: the row that names its measure of fit by its weighting,
// the notes on what the weighting means for the data, an end at the iteration cap, and the
// weightings' own texts that the box beside the model list shows.

#include "fitting/fit_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fitting/least_squares.h"
#include "fitting/weightings.h"

namespace {

// A straight line over points 1 .. 50 with the weighting given.
FitState LineFit(FitWeighting weighting) {
    FitState fit;
    fit.fitActive = true;
    fit.fitModel = FitModel::Linear;
    fit.fitFirst = 1;
    fit.fitLast = 50;
    fit.fitTerms = 2;
    fit.fitParam = {1.0f, 2.0f};
    fit.fitWeighting = weighting;
    fit.fitReducedChiSquare = 1.25f;
    fit.fitDeviance = 62.4f;
    return fit;
}

bool HasRowStarting(const std::vector<std::string>& rows, const std::string& start) {
    for (const std::string& row : rows) {
        if (row.rfind(start, 0) == 0) {
            return true;
        }
    }
    return false;
}

// Without weights the sum of squares over the degrees of freedom is the residual variance, not
// a chi-square; the likelihood fit adds its deviance over its degrees of freedom.
TEST(FitReportRows, TheMeasureOfFitIsNamedForTheWeighting) {
    struct Case {
        FitWeighting weighting;
        const char* measure;
        bool deviance;
    };
    const std::vector<Case> cases{
        {FitWeighting::None, "residual variance = 1.2500E+00", false},
        {FitWeighting::Poisson, "chi\xFD/dof = 1.2500E+00", false},
        {FitWeighting::Likelihood, "chi\xFD/dof = 1.2500E+00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WeightingName(c.weighting));
        const std::vector<std::string> rows = FitReportRows(LineFit(c.weighting), 0.0f);
        EXPECT_TRUE(HasRowStarting(rows, c.measure));
        EXPECT_EQ(HasRowStarting(rows, "chi\xFD/dof"), c.weighting != FitWeighting::None);
        // 62.4 over 48 degrees of freedom.
        EXPECT_EQ(HasRowStarting(rows, "deviance/dof = 1.3000E+00"), c.deviance);
        for (const std::string& row : rows) {
            EXPECT_LT(row.size(), 34u) << row;  // clear of the box's inner frame
        }
    }
}

TEST(FitNoteRows, EachNoteAndTheIterationCapInRowsThatFitTheBox) {
    struct Case {
        const char* name;
        FitNote note;
        FitEnding ending;
        std::vector<std::string> starts;  // the rows' beginnings, in order; none for no box
    };
    const std::vector<Case> cases{
        {"nothing to note", FitNote::None, FitEnding::Settled, {}},
        {"stopped by the user", FitNote::None, FitEnding::Stopped, {}},
        {"few counts",
         FitNote::FewCounts,
         FitEnding::Settled,
         {"Note: 17 of 50 points under", "100 counts, where POIS is biased", "low: MLE"}},
        {"counts without weights",
         FitNote::UnweightedCounts,
         FitEnding::Settled,
         {"Note: NONE's errors assume one", "variance for all points; counts",
          "vary: for them "
          "use MLE."}},
        {"a difference without weights",
         FitNote::UnweightedDifference,
         FitEnding::Settled,
         {"Note: NONE's errors", "variance for all points; a", "difference of counts"}},
        {"the cap alone",
         FitNote::None,
         FitEnding::IterationCap,
         {"Not settled: stopped after 1000", "iterations."}},
        {"the cap after a note",
         FitNote::FewCounts,
         FitEnding::IterationCap,
         {"Note: 17", "100 counts", "low: MLE", "Not settled", "iterations."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FitState fit = LineFit(FitWeighting::Poisson);
        fit.fitNote = c.note;
        fit.fitFewCountPoints = 17;
        fit.fitEnding = c.ending;
        const std::vector<std::string> rows = FitNoteRows(fit);
        ASSERT_EQ(rows.size(), c.starts.size());
        for (size_t j = 0; j < rows.size(); ++j) {
            EXPECT_EQ(rows[j].rfind(c.starts[j], 0), 0u) << rows[j];
            EXPECT_LT(rows[j].size(), 34u) << rows[j];
        }
    }
}

// Only the iteration cap has something to say at the end of a fit that was made; the event log
// keeps it after the figures.
TEST(FitEndingText, OnlyTheIterationCapIsTold) {
    EXPECT_STREQ(FitEndingText(FitEnding::Settled), "");
    EXPECT_STREQ(FitEndingText(FitEnding::Stopped), "");
    EXPECT_STREQ(FitEndingText(FitEnding::StepEnded), "");
    EXPECT_STREQ(FitEndingText(FitEnding::IterationCap),
                 " Not Settled: Stopped After 1000 Iterations ");
    FitState fit = LineFit(FitWeighting::None);
    const std::string settled = FitEventLine(fit, 0.0f);
    fit.fitEnding = FitEnding::IterationCap;
    EXPECT_EQ(FitEventLine(fit, 0.0f), settled + "; not settled: stopped after 1000 iterations");
}

// Every weighting has its name, what it is good for in rows that leave the box's last column
// free, and the same told in full for clients; W steps through all of them and back.
TEST(Weightings, EachSaysWhatItIsGoodForAndWStepsThroughThemAll) {
    FitWeighting w = Weightings().front().weighting;
    for (const WeightingEntry& entry : Weightings()) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(w, entry.weighting);
        EXPECT_STREQ(WeightingName(entry.weighting), entry.name);
        EXPECT_EQ(&WeightingOf(entry.weighting), &entry);
        for (const char* row : entry.hint) {
            EXPECT_GT(std::string(row).size(), 0u);
            EXPECT_LE(std::string(row).size(), static_cast<size_t>(kWeightingHintChars)) << row;
        }
        EXPECT_GT(std::string(entry.advice).size(), 40u);
        w = NextWeighting(w);
    }
    EXPECT_EQ(w, Weightings().front().weighting);
    EXPECT_STREQ(WeightingOf(FitWeighting::Likelihood).hint[2], "Recommended for counts.");
}

}  // namespace
