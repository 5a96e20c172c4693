// The fits added beside the first three, on 2000 Poisson points each, against
// scipy.optimize.curve_fit (method "lm", analytic Jacobian) on the same data, with the same
// model and from the same start, in the same run: the Lorentzian and the two decays with each
// weighting, and the first three with Poisson weights and by the likelihood. Our fit is what
// the fit command runs once the region is chosen: the starting values from the data, the
// iterations by their stop rules and the standard errors. scipy fits NONE unweighted and POIS
// with sigma = sqrt(max(y, 1)) with curve_fit; MLE, the Poisson likelihood, with
// scipy.optimize.minimize (trust-exact) on the same deviance ours minimises, with its analytic
// gradient and the Fisher information as its Hessian. The
// two sides take turns in 5 rounds, the first going first in every other round, so that a drift
// of the machine's load falls on both alike. Each fit takes at most 0.5 of scipy's time, by the
// minimum and by the median of all rounds' fits; the parameters agree within a tenth of our
// standard error. Each side's iterations and evaluations are printed beside its times.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/counting_curve.h"
#include "bench/targets.h"
#include "fitting/fit_errors.h"
#include "fitting/fit_models.h"
#include "fitting/least_squares.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int kPoints = 2000;
constexpr int kRounds = 5;
constexpr int kRepetitions = 20;  // timed fits of each side in each round
constexpr int kWarmUp = 2;        // fits of each side before them in each round
constexpr double kLargestScipyShare = 0.5;
constexpr double kLargestErrorShare = 0.1;

struct Case {
    const char* model;  // as new_fits_scipy.py names it
    FitModel fitModel;
    FitWeighting weighting;
    double (*mean)(double x, int i);
    double xStep;
};

const char* WeightingWord(FitWeighting w) {
    return w == FitWeighting::None ? "none" : w == FitWeighting::Poisson ? "pois" : "mle";
}

double LineMean(double x, int) {
    return 200.0 + 0.3 * x;
}
double PeakMean(double, int i) {
    const double t = i - 1000.3;
    return 1000.0 * std::exp(-t * t / 3200.0) + 50.0;
}
double DecayMean(double x, int) {
    return 5000.0 * std::exp(-(x - 1.0) / 300.0) + 20.0;
}
double LorentzMean(double x, int) {
    const double u = (x - 10.003) / 0.5;
    return 800.0 / (1.0 + u * u) + 30.0;
}
double TwoDecaysMean(double x, int) {
    return 4000.0 * std::exp(-(x - 1.0) / 40.0) + 1000.0 * std::exp(-(x - 1.0) / 400.0) + 10.0;
}

const Case kCases[] = {
    {"lorentzian", FitModel::Lorentzian, FitWeighting::None, LorentzMean, 0.01},
    {"lorentzian", FitModel::Lorentzian, FitWeighting::Poisson, LorentzMean, 0.01},
    {"lorentzian", FitModel::Lorentzian, FitWeighting::Likelihood, LorentzMean, 0.01},
    {"double", FitModel::DoubleExponential, FitWeighting::None, TwoDecaysMean, 1.0},
    {"double", FitModel::DoubleExponential, FitWeighting::Poisson, TwoDecaysMean, 1.0},
    {"double", FitModel::DoubleExponential, FitWeighting::Likelihood, TwoDecaysMean, 1.0},
    {"linear", FitModel::Linear, FitWeighting::Poisson, LineMean, 0.5},
    {"linear", FitModel::Linear, FitWeighting::Likelihood, LineMean, 0.5},
    {"gaussian", FitModel::Gaussian, FitWeighting::Poisson, PeakMean, 1.0},
    {"gaussian", FitModel::Gaussian, FitWeighting::Likelihood, PeakMean, 1.0},
    {"exponential", FitModel::Exponential, FitWeighting::Poisson, DecayMean, 1.0},
    {"exponential", FitModel::Exponential, FitWeighting::Likelihood, DecayMean, 1.0},
};

struct Data {
    std::vector<float> x, y;  // [i] for point i; [0] unused
};

Data PoissonData(const Case& c, unsigned seed) {
    std::mt19937 random(seed);
    Data d{std::vector<float>(kPoints + 1, 0.0f), std::vector<float>(kPoints + 1, 0.0f)};
    for (int i = 1; i <= kPoints; ++i) {
        d.x[i] = static_cast<float>(c.xStep * i);
        const double mean = c.mean(d.x[i], i);
        d.y[i] = static_cast<float>(std::poisson_distribution<int>(mean)(random));
    }
    return d;
}

struct Ours {
    std::vector<double> microseconds;  // of every round's timed fits
    FitParams params{};
    FitUncertainty uncertainty;
    FitParams start{};
    int steps = 0, values = 0, slopes = 0;
    bool ended = false;  // by the stop rules
};

// The fit command's work after the region: the start, the iterations, the errors; one round's
// fits added to `ours`.
void TimeOurs(const Case& c, const Data& d, Ours& ours) {
    const FitStretch stretch{d.y.data(), 1, kPoints, c.weighting};
    const ModelCurve curve{c.fitModel, d.x.data(), d.x[1]};
    for (int run = 0; run < kWarmUp + kRepetitions; ++run) {
        const auto begin = std::chrono::steady_clock::now();
        const FitStart start =
            StartingParameters(c.fitModel, d.x.data(), d.y.data(), 1, kPoints, {});
        FitParams a = start.params;
        const FitRun fit = IterateFit(curve, stretch, a, [](float) { return false; });
        const FitUncertainty u = FitErrors(curve, stretch, a);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(u);
        if (run >= kWarmUp) {
            ours.microseconds.push_back(
                std::chrono::duration<double, std::micro>(end - begin).count());
        }
        ours.params = a;
        ours.uncertainty = u;
        ours.start = start.params;
        ours.ended = fit.end == FitStepEnd::Accepted;
    }
}

// What our fit does, counted once: its steps and its evaluations of the model and its slopes.
void CountOurWork(const Case& c, const Data& d, Ours& ours) {
    const ModelCurve curve{c.fitModel, d.x.data(), d.x[1]};
    const CountingCurve<ModelCurve> counting{curve, 1, 0, 0};
    FitParams a = ours.start;
    ours.steps =
        IterateFit(counting, FitStretch{d.y.data(), 1, kPoints, c.weighting}, a, [](float) {
            return false;
        }).acceptedSteps;
    ours.values = counting.values;
    ours.slopes = counting.slopes;
}

struct Scipy {
    std::vector<double> microseconds;  // of every round's timed fits
    int nfev = 0, njev = 0;
    std::vector<double> params;
};

bool WriteData(const std::filesystem::path& path, const Data& d) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(d.x.data() + 1),
              static_cast<std::streamsize>(kPoints * sizeof(float)));
    out.write(reinterpret_cast<const char*>(d.y.data() + 1),
              static_cast<std::streamsize>(kPoints * sizeof(float)));
    out.close();
    return static_cast<bool>(out);
}

// Every case in one run of the script, one round's fits added to `scipy`; false, with the
// script's words, when it did not run.
bool TimeScipy(const ScratchDir& scratch, const std::vector<FitParams>& starts,
               std::vector<Scipy>& scipy, std::string& error) {
    std::ostringstream cases;
    cases.precision(9);
    for (size_t k = 0; k < std::size(kCases); ++k) {
        const auto data = scratch.Path() / ("case-" + std::to_string(k) + ".f32");
        if (!WriteData(data, PoissonData(kCases[k], 785 + static_cast<unsigned>(k)))) {
            error = "cannot write " + data.string();
            return false;
        }
        cases << kCases[k].model << ' ' << WeightingWord(kCases[k].weighting) << ' '
              << data.string();
        for (int j = 0; j < TermsOf(kCases[k].fitModel); ++j) {
            cases << ' ' << starts[k][j];
        }
        cases << '\n';
    }
    scratch.Write("cases.txt", cases.str());
    const auto report = scratch.Path() / "report.txt";
    const std::string command = "/usr/bin/python3 '" QL785_BENCH_SOURCE_DIR
                                "/new_fits_scipy.py' '" +
                                scratch.PathOf("cases.txt") + "' " + std::to_string(kRepetitions) +
                                ' ' + std::to_string(kWarmUp) + " > '" + report.string() +
                                "' 2> '" + scratch.PathOf("errors.txt") + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(report);
    std::ostringstream text;
    text << in.rdbuf();
    std::istringstream lines(text.str());
    for (size_t k = 0; k < std::size(kCases); ++k) {
        Scipy& s = scipy[k];
        std::string line;
        std::getline(lines, line);
        std::istringstream words(line);
        s.params.resize(static_cast<size_t>(TermsOf(kCases[k].fitModel)));
        words >> s.nfev >> s.njev;
        for (double& v : s.params) {
            words >> v;
        }
        std::string separator;
        words >> separator;
        double microseconds = 0;
        int timed = 0;
        while (words >> microseconds) {
            s.microseconds.push_back(microseconds);
            ++timed;
        }
        if (status != 0 || separator != ";" || timed != kRepetitions) {
            error = "scipy did not run (scripts/bench.sh installs python3-scipy): " + text.str() +
                    scratch.Read("errors.txt");
            return false;
        }
    }
    return true;
}

// The largest difference of a parameter from scipy's, in our standard errors.
double LargestErrorShare(const Ours& ours, const Scipy& scipy) {
    double largest = 0;
    for (size_t k = 0; k < scipy.params.size(); ++k) {
        double ourValue = ours.params[k];
        double theirs = scipy.params[k];
        largest = std::max(largest, std::fabs(std::fabs(ourValue) - std::fabs(theirs)) /
                                        ours.uncertainty.errors[k]);
    }
    return largest;
}

void PrintCase(const Case& c, const Ours& ours, const Scipy& scipy) {
    const Repeated our = OfRuns(ours.microseconds);
    const Repeated their = OfRuns(scipy.microseconds);
    std::printf(
        "  %s %s\n    ours   min %8.1f us, median %8.1f us; %d iterations, %d function "
        "evaluations, %d Jacobian evaluations; P",
        c.model, WeightingWord(c.weighting), our.min, our.median, ours.steps, ours.values,
        ours.slopes);
    for (size_t k = 0; k < scipy.params.size(); ++k) {
        std::printf(" %.6g +- %.3g", ours.params[k], ours.uncertainty.errors[k]);
    }
    std::printf(
        "\n    scipy  min %8.1f us, median %8.1f us; %d function evaluations, %d Jacobian "
        "evaluations; P",
        their.min, their.median, scipy.nfev, scipy.njev);
    for (double v : scipy.params) {
        std::printf(" %.6g", v);
    }
    std::printf("\n");
}

void NewFitsAgainstScipy(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<Data> data;
        std::vector<FitParams> starts;
        for (size_t k = 0; k < std::size(kCases); ++k) {
            data.push_back(PoissonData(kCases[k], 785 + static_cast<unsigned>(k)));
            starts.push_back(StartingParameters(kCases[k].fitModel, data[k].x.data(),
                                                data[k].y.data(), 1, kPoints, {})
                                 .params);
        }
        std::vector<Ours> ours(std::size(kCases));
        std::vector<Scipy> scipy(std::size(kCases));
        const ScratchDir scratch("new-fits");
        std::string error;
        bool ran = true;
        const auto timeOurs = [&] {
            for (size_t k = 0; k < std::size(kCases); ++k) {
                TimeOurs(kCases[k], data[k], ours[k]);
            }
        };
        for (int round = 0; round < kRounds && ran; ++round) {
            if (round % 2 == 0) {
                timeOurs();
            }
            ran = TimeScipy(scratch, starts, scipy, error);
            if (round % 2 == 1) {
                timeOurs();
            }
        }
        for (size_t k = 0; k < std::size(kCases); ++k) {
            CountOurWork(kCases[k], data[k], ours[k]);
        }
        if (!ran) {
            std::printf("  %s\n", error.c_str());
        }
        for (size_t k = 0; k < std::size(kCases); ++k) {
            const Case& c = kCases[k];
            const std::string name = std::string(c.model) + " " + WeightingWord(c.weighting);
            const Target byMin{name + " fit / scipy, min", name + "_ratio_min", Bound::AtMost,
                               kLargestScipyShare};
            const Target byMedian{name + " fit / scipy, median", name + "_ratio_median",
                                  Bound::AtMost, kLargestScipyShare};
            const Target agreement{name + " fit vs scipy, parameters", name + "_standard_errors",
                                   Bound::AtMost, kLargestErrorShare};
            if (!ran || !ours[k].ended) {
                const char* why =
                    ran ? "our fit did not end by its stop rules" : "scipy did not run";
                ReportNotMeasured(byMin, why);
                ReportNotMeasured(byMedian, why);
                continue;
            }
            PrintCase(c, ours[k], scipy[k]);
            const Repeated our = OfRuns(ours[k].microseconds);
            const Repeated their = OfRuns(scipy[k].microseconds);
            ReportAgainstTarget(state, byMin, our.min / their.min);
            ReportAgainstTarget(state, byMedian, our.median / their.median);
            ReportAgainstTarget(state, agreement, LargestErrorShare(ours[k], scipy[k]));
        }
    }
}

}  // namespace

BENCHMARK(NewFitsAgainstScipy)->Iterations(1)->Unit(benchmark::kMillisecond);
