// The command server's analysis end to end: ql785 headless with --listen in demonstration mode,
// an acquisition of known counts loaded from a data file, its fits and their weighting asked
// for by a client.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "display/channels.h"
#include "files/records/data_file.h"
#include "fitting/fit_report.h"
#include "fitting/model_table.h"
#include "fitting/weightings.h"
#include "remote/scpi_values.h"
#include "tests/support/remote_run.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int kPoints = 100;
constexpr int kDemonstration = 4;

// Counts of a Lorentzian peak at point 25 (width 4 points) over points 1 to 50 and of two decays
// (lives 3 and 15 points) from point 51 on, with a little of B. The counts are whole numbers near
// the curves, deterministic.
ScanData KnownCounts() {
    ScanData data;
    for (int i = 1; i <= kPoints; ++i) {
        const double d = i - 51;
        const double u = (i - 25) / 4.0;
        const double curve = i <= 50 ? 20 + 400 / (1 + u * u)
                                     : 10 + 500 * std::exp(-d / 3) + 200 * std::exp(-d / 15);
        // A ripple of about one standard deviation, so that the fits have residuals.
        const double ripple = std::sqrt(curve) * std::sin(2.7 * i);
        data.countsA[i] = static_cast<int32_t>(std::lround(curve + ripple));
        data.countsB[i] = 3 + i % 4;
    }
    return data;
}

// The known counts as a data file: the left axis shows A, the right A-B, the x axis the point
// number.
std::string KnownAcquisition() {
    ScanState s;
    s.currentPoint = kPoints;
    s.pointsPerScan = kPoints;
    s.lastVisible = kPoints;
    s.axisChannel = {kChannelA, kChannelAMinusB, kChannelIndex};
    s.axisSpan = {700, 700, kPoints};
    const ScanData data = KnownCounts();
    TraceValues traces;
    for (int axis = 1; axis <= 3; ++axis) {
        RecomputeTrace(s, data, traces, axis);
    }
    return EncodeDataFile(CommentOf("known counts"), s, data, traces);
}

// A fit as the event log keeps it: its model, weighting, each quantity's value and error (not a
// number where it has none) by name, and its reduced chi-square.
struct LoggedFit {
    std::string model;
    std::string weighting;
    std::map<std::string, std::pair<double, double>> quantities;
    double reducedChiSquare = 0;
};

// The text of `line` between `open` and `close` after `from`; `from` moved past it. Nothing when
// either is missing.
std::optional<std::string> Between(const std::string& line, size_t& from, std::string_view open,
                                   std::string_view close) {
    const size_t start = line.find(open, from);
    const size_t end = start == std::string::npos ? start : line.find(close, start + open.size());
    if (end == std::string::npos) {
        return std::nullopt;
    }
    from = end + close.size();
    return line.substr(start + open.size(), end - start - open.size());
}

// The lines "<tick> fit <model> weights <weighting>: name=value[+-error] ...; reduced chi-square
// <value> with <n> degrees of freedom".
std::vector<LoggedFit> LoggedFits(const std::string& log) {
    std::vector<LoggedFit> fits;
    std::stringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find(' ');
        if (at == std::string::npos || line.compare(at, 5, " fit ") != 0) {
            continue;
        }
        const auto model = Between(line, at, " fit ", " weights ");
        const auto weighting = model ? Between(line, at, "", ": ") : std::nullopt;
        const auto quantities = weighting ? Between(line, at, "", "; ") : std::nullopt;
        const auto reduced =
            quantities ? Between(line, at, "reduced chi-square ", " with ") : std::nullopt;
        if (!reduced) {
            continue;
        }
        LoggedFit logged{*model, *weighting, {}, std::stod(*reduced)};
        std::stringstream words(*quantities);
        for (std::string word; words >> word;) {
            const size_t equals = word.find('=');
            const size_t plusMinus = word.find("+-");
            const std::string value = word.substr(equals + 1, plusMinus - equals - 1);
            const double error = plusMinus == std::string::npos
                                     ? std::nan("")
                                     : std::stod(word.substr(plusMinus + 2));
            logged.quantities[word.substr(0, equals)] = {std::stod(value), error};
        }
        fits.push_back(std::move(logged));
    }
    return fits;
}

class RemoteAnalysisTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.WriteConfig(kDemonstration);
        dir_.Write("known.530", KnownAcquisition());
        program_ = std::make_unique<ListeningProgram>(dir_.Path(), std::vector<std::string>{});
        ASSERT_NE(program_->Port(), 0) << program_->ErrorOutput();
        client_ = std::make_unique<RemoteClient>(program_->Port());
        client_->Send("MMEM:LOAD:DATA \"known\"\n");
        ASSERT_EQ(client_->Ask("TRAC:POIN?"), std::to_string(kPoints));
        ASSERT_EQ(client_->Ask("SYST:ERR?"), "0,\"No error\"");
    }
    // The error `line` leaves: the SYST:ERR? answer.
    std::string ErrorOf(const std::string& line) {
        client_->Send(line + "\n");
        return client_->Ask("SYST:ERR?").value_or("(none)");
    }
    // Ends the program; its event log.
    std::string Exit() {
        client_->Send("SYST:EXIT\n");
        EXPECT_EQ(program_->Wait(), 0);
        return dir_.Read("events.log");
    }

    ScratchDir dir_{testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<ListeningProgram> program_;
    std::unique_ptr<RemoteClient> client_;
};

TEST_F(RemoteAnalysisTest, TheWeightingIsKeptWhereTheTraceSuitsItAndRefusedWhereNot) {
    struct Case {
        std::string line;
        std::string error;      // the SYST:ERR? answer it leaves
        std::string weighting;  // CALC:FIT:WEIG? after it
    };
    constexpr char kNoError[] = "0,\"No error\"";
    const std::vector<Case> cases{
        {"CALC:FIT:WEIG POIS", kNoError, "POIS"},
        {"calc:fit:weighting mle,left", kNoError, "MLE"},
        {"CALC:FIT:WEIG NONE", kNoError, "NONE"},
        {"CALC:FIT:WEIG POISSON,LEFT", kNoError, "POIS"},
        // The weighting is the next fit's, whichever trace it fits: one that does not suit it
        // is refused then.
        {"CALC:FIT LIN,RIGHT,1,20",
         "-200,\"Execution error; No Weights: A Difference of Counts Is Not Poisson\"", "POIS"},
        // A-B is counts, but their difference is not Poisson.
        {"CALC:FIT:WEIG MLE,RIGHT",
         "-221,\"Settings conflict; No Weights: A Difference of Counts Is Not Poisson\"", "POIS"},
        {"CALC:FIT:WEIG NONE,RIGHT", kNoError, "NONE"},
        {"CALC:FIT:WEIG LSQ",
         "-224,\"Illegal parameter value; \"\"LSQ\"\" is none of NONE, "
         "POISson, MLE, MEASured\"",
         "NONE"},
        // One pass has no scatter to weigh by.
        {"CALC:FIT:WEIG MEAS",
         "-221,\"Settings conflict; No Measured Weights: One Pass Has No Scatter\"", "NONE"},
        {"CALC:FIT:WEIG POIS,X", "-224,", "NONE"},
        {"CALC:FIT:WEIG", "-109,", "NONE"},
        {"CALC:FIT:WEIG POIS,LEFT,1", "-108,", "NONE"},
        {"CALC:FIT:WEIG MLE", kNoError, "MLE"},
        // A smoothed trace holds no counts; the weighting stays as it was.
        {"CALC:SMO 5,LEFT", kNoError, "MLE"},
        {"CALC:FIT:WEIG POIS",
         "-221,\"Settings conflict; No Weights: The Trace Holds No Counts (Ratio, Calc or "
         "Smoothed)\"",
         "MLE"},
        {"CALC:FIT:WEIG NONE,LEFT", kNoError, "NONE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(c.line).rfind(c.error, 0), 0u) << c.line;
        EXPECT_EQ(client_->Ask("CALC:FIT:WEIG?"), c.weighting) << c.line;
    }
    const std::string log = Exit();
    EXPECT_NE(log.find("remote \"CALC:FIT:WEIG POIS\""), std::string::npos);
}

// Each model's parameters and their standard errors come in the order of its parameter line, as
// the screen and the event log name them, with the weighting the client chose.
TEST_F(RemoteAnalysisTest, AFitsParametersAndErrorsComeInTheOrderOfItsParameterLine) {
    EXPECT_EQ(ErrorOf("CALC:FIT:ERR?"), "-221,\"Settings conflict; no fit is shown\"");
    EXPECT_EQ(ErrorOf("CALC:FIT:RCHI?"), "-221,\"Settings conflict; no fit is shown\"");
    EXPECT_EQ(ErrorOf("CALC:FIT QUAD,LEFT,1,50"),
              "-224,\"Illegal parameter value; \"\"QUAD\"\" is none of LINear, GAUSsian, "
              "EXPonential, LORentzian, DEXPonential\"");
    struct Case {
        std::string fit;        // the CALC:FIT line
        std::string weighting;  // CALC:FIT:WEIG
        std::string model;      // as the event log names it
        std::vector<std::string> names;
        // One quantity the known counts set, within bounds.
        std::string known;
        double low, high;
    };
    const std::vector<Case> cases{
        {"CALC:FIT LIN,LEFT,91,100", "NONE", "Linear", {"a", "b", "x0"}, "a", -1, -0.1},
        {"CALC:FIT GAUSSIAN,LEFT,10,40",
         "POIS",
         "Gaussian",
         {"c", "a", "x0", "w"},
         "x0",
         24.5,
         25.5},
        {"CALC:FIT EXP,LEFT,71,100", "MLE", "Exponential", {"c", "a", "b", "x0"}, "b", 12, 18},
        {"CALC:FIT lorentzian,LEFT,1,50",
         "POIS",
         "Lorentzian",
         {"c", "a", "x0", "w"},
         "w",
         3.5,
         4.5},
        // The two decays' origin is left off the parameter line.
        {"CALC:FIT DEXP,LEFT,51,100",
         "MLE",
         "2 Exp + Const",
         {"c", "a", "t", "A", "T"},
         "t",
         2.5,
         3.5},
    };
    struct Answers {
        std::vector<std::string> parameters, errors;
        std::string reducedChiSquare;
    };
    std::vector<Answers> answers;
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf("CALC:FIT:WEIG " + c.weighting), "0,\"No error\"");
        EXPECT_EQ(ErrorOf(c.fit), "0,\"No error\"") << c.fit;
        // The chi-square by the short form of its header and by the long one.
        const std::optional<std::string> chi = client_->Ask("CALC:FIT:CHI?");
        EXPECT_GT(std::stod(chi.value_or("0")), 0);
        EXPECT_EQ(chi, client_->Ask("calculate:fit:chisquare?"));
        answers.push_back({Fields(client_->Ask("CALC:FIT:PAR?").value_or("")),
                           Fields(client_->Ask("CALC:FIT:ERR?").value_or("")),
                           client_->Ask("CALC:FIT:RCHI?").value_or("")});
    }
    const std::vector<LoggedFit> logged = LoggedFits(Exit());
    ASSERT_EQ(logged.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.fit);
        const Answers& a = answers[k];
        EXPECT_EQ(logged[k].model, c.model);
        EXPECT_EQ(logged[k].weighting, c.weighting);
        ASSERT_EQ(a.parameters.size(), c.names.size());
        ASSERT_EQ(a.errors.size(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            const auto [value, error] = logged[k].quantities.at(c.names[i]);
            // The log writes five significant digits of a value, three of an error.
            EXPECT_NEAR(std::stod(a.parameters[i]), value, 1e-4 * std::fabs(value)) << c.names[i];
            if (std::isnan(error)) {
                EXPECT_EQ(a.errors[i], "nan") << c.names[i];  // the origin of a model in x
            } else {
                EXPECT_GT(error, 0) << c.names[i];
                EXPECT_NEAR(std::stod(a.errors[i]), error, 1e-2 * error) << c.names[i];
            }
        }
        const double known = logged[k].quantities.at(c.known).first;
        EXPECT_GE(known, c.low) << c.known;
        EXPECT_LE(known, c.high) << c.known;
        const double reduced = std::stod(a.reducedChiSquare);
        EXPECT_NEAR(reduced, logged[k].reducedChiSquare, 1e-4 * reduced);
    }
}

// Points of the known counts that a model fits: the peak for the peaks, the decays for the decays
// and their tail for the line. Every model names its stretch here.
struct Stretch {
    int first, last;
};
Stretch KnownStretchOf(FitModel model) {
    switch (model) {
        case FitModel::Linear:
            return {91, 100};
        case FitModel::Gaussian:
            return {10, 40};
        case FitModel::Exponential:
            return {71, 100};
        case FitModel::Lorentzian:
            return {1, 50};
        case FitModel::DoubleExponential:
            return {51, 100};
    }
    return {0, 0};
}

// Each model of the model table is fitted by its remote word, long and short; CALC:FIT:MOD? names
// its parameter line as the table does, and CALC:FIT:PAR? answers one value for each name, the
// value the event log writes under that name.
TEST_F(RemoteAnalysisTest, EachModelIsFittedByItsWordAndItsParametersComeInTheOrderOfTheirNames) {
    const std::string catalogue =
        "\"LIN a,b,x0\",\"GAUS c,a,x0,w\",\"EXP c,a,b,x0\",\"LOR c,a,x0,w\",\"DEXP c,a,t,A,T\"";
    EXPECT_EQ(client_->Ask("CALC:FIT:MOD?"), catalogue);
    EXPECT_EQ(client_->Ask("calculate:fit:models?"), catalogue);
    std::vector<std::vector<std::string>> names;
    std::vector<std::vector<std::string>> answers;
    for (const ModelEntry& entry : kModels) {
        const std::string word = entry.remoteWord;
        const Stretch stretch = KnownStretchOf(entry.model);
        const std::string shortForm =
            word.substr(0, word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
        for (const std::string& form : {word, shortForm}) {
            EXPECT_EQ(ErrorOf("CALC:FIT " + form + ",LEFT," + std::to_string(stretch.first) + "," +
                              std::to_string(stretch.last)),
                      "0,\"No error\"")
                << form;
            answers.push_back(Fields(client_->Ask("CALC:FIT:PAR?").value_or("")));
            names.emplace_back();
            for (const QuantityEntry& q : QuantitiesOf(entry)) {
                if (q.shown == QuantityShown::LineAndBox) {
                    names.back().push_back(PlainQuantityName(q.name));
                }
            }
        }
    }
    const std::vector<LoggedFit> logged = LoggedFits(Exit());
    ASSERT_EQ(logged.size(), answers.size());
    for (size_t k = 0; k < answers.size(); ++k) {
        const ModelEntry& entry = kModels[k / 2];
        SCOPED_TRACE(entry.remoteWord);
        EXPECT_EQ(logged[k].model, entry.menuText);
        ASSERT_EQ(answers[k].size(), names[k].size());
        for (size_t i = 0; i < names[k].size(); ++i) {
            ASSERT_TRUE(logged[k].quantities.contains(names[k][i])) << names[k][i];
            const double value = logged[k].quantities.at(names[k][i]).first;
            EXPECT_NEAR(std::stod(answers[k][i]), value, 1e-4 * std::fabs(value)) << names[k][i];
        }
    }
}

// CALC:FIT:STAT? answers the fit's chi-square (its weighted sum of squares: Pearson's for the
// likelihood, the plain sum of squares without weights), the likelihood fit's deviance and the
// degrees of freedom, computed here from the counts and the fitted line; CALC:FIT:CHI? is the
// screen's figure, the measure minimised over the number of parameters.
TEST_F(RemoteAnalysisTest, TheFitsStatisticsAreThoseOfItsCountsAndCurve) {
    EXPECT_EQ(ErrorOf("CALC:FIT:STAT?"), "-221,\"Settings conflict; no fit is shown\"");
    const ScanData known = KnownCounts();
    constexpr int kFirst = 81;
    constexpr int kLast = 100;
    constexpr int kTerms = 2;
    for (const std::string weighting : {"NONE", "POIS", "MLE"}) {
        SCOPED_TRACE(weighting);
        EXPECT_EQ(ErrorOf("CALC:FIT:WEIG " + weighting), "0,\"No error\"");
        EXPECT_EQ(
            ErrorOf("CALC:FIT LIN,LEFT," + std::to_string(kFirst) + "," + std::to_string(kLast)),
            "0,\"No error\"");
        const std::vector<std::string> line = Fields(client_->Ask("CALC:FIT:PAR?").value_or(""));
        ASSERT_EQ(line.size(), 3u);
        const double a = std::stod(line[0]), b = std::stod(line[1]), x0 = std::stod(line[2]);
        double squares = 0, deviance = 0;
        for (int i = kFirst; i <= kLast; ++i) {
            const double y = known.countsA[i];
            const double f = a * (i - x0) + b;
            const double variance = weighting == "NONE"   ? 1
                                    : weighting == "POIS" ? std::max(y, 1.0)
                                                          : f;
            squares += (y - f) * (y - f) / variance;
            deviance += 2 * (f - y + (y > 0 ? y * std::log(y / f) : 0));
        }
        const std::vector<std::string> stats = Fields(client_->Ask("CALC:FIT:STAT?").value_or(""));
        ASSERT_EQ(stats.size(), 3u);
        EXPECT_NEAR(std::stod(stats[0]), squares, 1e-3 * squares);
        if (weighting == "MLE") {
            EXPECT_NEAR(std::stod(stats[1]), deviance, 1e-3 * deviance);
        } else {
            EXPECT_EQ(stats[1], "nan");
        }
        const int freedom = kLast - kFirst + 1 - kTerms;
        EXPECT_EQ(stats[2], std::to_string(freedom));
        EXPECT_NEAR(std::stod(client_->Ask("CALC:FIT:RCHI?").value_or("0")), squares / freedom,
                    1e-3 * squares / freedom);
        const double minimised = weighting == "MLE" ? deviance : squares;
        EXPECT_NEAR(std::stod(client_->Ask("CALC:FIT:CHI?").value_or("0")), minimised / kTerms,
                    1e-3 * minimised / kTerms);
    }
}

// What each weighting is good for, told to clients as the box beside the model list tells it,
// and the notes of the box after a fit: Poisson weights over points of few counts, least
// squares over counts (Poisson, or a difference of counts), nothing for the likelihood.
TEST_F(RemoteAnalysisTest, TheWeightingsAdviceAndTheFitsNotesAreTold) {
    for (const WeightingEntry& entry : Weightings()) {
        SCOPED_TRACE(entry.name);
        const std::string advice = QuotedString(entry.advice);
        EXPECT_EQ(client_->Ask(std::string("CALC:FIT:WEIG:DESC? ") + entry.name), advice);
        // Measured weights need two passes or more; this acquisition has one.
        if (entry.weighting == FitWeighting::Measured) {
            EXPECT_EQ(ErrorOf(std::string("CALC:FIT:WEIG ") + entry.name),
                      "-221,\"Settings conflict; No Measured Weights: One Pass Has No Scatter\"");
            continue;
        }
        EXPECT_EQ(ErrorOf(std::string("CALC:FIT:WEIG ") + entry.name), "0,\"No error\"");
        EXPECT_EQ(client_->Ask("CALC:FIT:WEIG:DESC?"), advice);  // the weighting set
    }
    EXPECT_EQ(ErrorOf("CALC:FIT:WEIG:DESC? LSQ").rfind("-224,", 0), 0u);
    EXPECT_EQ(ErrorOf("CALC:FIT:NOTE?"), "-221,\"Settings conflict; no fit is shown\"");
    const ScanData known = KnownCounts();
    int few = 0;
    for (int i = 51; i <= 100; ++i) {
        few += known.countsA[i] < 100 ? 1 : 0;
    }
    ASSERT_GT(few, 0);
    struct Case {
        std::string weighting;
        std::string fit;
        std::string note;  // the answer's beginning
    };
    const std::vector<Case> cases{
        {"POIS", "CALC:FIT EXP,LEFT,51,100",
         "\"Note: " + std::to_string(few) + " of 50 points under 100 counts, where POIS is biased"},
        {"NONE", "CALC:FIT EXP,LEFT,51,100",
         "\"Note: NONE's errors assume one variance for all points; counts vary"},
        {"NONE", "CALC:FIT LIN,RIGHT,1,50",
         "\"Note: NONE's errors assume one variance for all points; a difference of counts"},
        {"MLE", "CALC:FIT EXP,LEFT,51,100", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weighting + " " + c.fit);
        EXPECT_EQ(ErrorOf("CALC:FIT:WEIG " + c.weighting), "0,\"No error\"");
        EXPECT_EQ(ErrorOf(c.fit), "0,\"No error\"");
        const std::string note = client_->Ask("CALC:FIT:NOTE?").value_or("");
        EXPECT_EQ(note.rfind(c.note, 0), 0u) << note;
    }
}

// Each point's standard deviation where the trace holds counts, A-B's from both counts, in text
// and as a block; a trace that holds none is refused.
TEST_F(RemoteAnalysisTest, EachPointsDeviationIsThatOfItsCounts) {
    const ScanData known = KnownCounts();
    struct Case {
        const char* trace;
        int a, b;  // the mix of the counts
    };
    const std::vector<Case> cases{{"A", 1, 0}, {"B", 0, 1}, {"LEFT", 1, 0}, {"RIGHT", 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        const std::vector<std::string> text =
            Fields(client_->Ask(std::string("TRAC:ERR? ") + c.trace).value_or(""));
        client_->Send("FORM REAL,32\n");
        client_->Send(std::string("TRAC:ERR? ") + c.trace + "\n");
        const std::vector<float> block = LittleEndianValues<float>(client_->Block().value_or(""));
        client_->Send("FORM ASC\n");
        ASSERT_EQ(text.size(), static_cast<size_t>(kPoints));
        ASSERT_EQ(block.size(), static_cast<size_t>(kPoints));
        for (int i = 1; i <= kPoints; ++i) {
            const double variance = c.a * c.a * static_cast<double>(known.countsA[i]) +
                                    c.b * c.b * static_cast<double>(known.countsB[i]);
            const float expected = static_cast<float>(std::sqrt(variance));
            const size_t at = static_cast<size_t>(i - 1);
            EXPECT_EQ(std::stof(text[at]), expected) << i;
            EXPECT_EQ(block[at], expected) << i;
        }
    }
    EXPECT_EQ(ErrorOf("TRAC:ERR? X").rfind("-224,", 0), 0u);
    EXPECT_EQ(ErrorOf("TRAC:ERR?").rfind("-109,", 0), 0u);
    client_->Send("CALC:SMO 5,LEFT\n");
    EXPECT_EQ(ErrorOf("TRAC:ERR? LEFT"),
              "-221,\"Settings conflict; the left trace holds no counts (a ratio, a scanned "
              "quantity, no channel, or changed by Calc or smoothing)\"");
    EXPECT_EQ(Fields(client_->Ask("TRAC:ERR? A").value_or("")).size(),
              static_cast<size_t>(kPoints));
}

}  // namespace
