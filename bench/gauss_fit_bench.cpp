// A 4-parameter Gaussian fit on 2000 Poisson points against two double-precision references
// run on the same data in the same run: scipy.optimize.curve_fit (method "lm", analytic
// Jacobian) and GSL's gsl_multifit_nlinear (Levenberg-Marquardt, analytic Jacobian, with the
// Cholesky solver of the normal equations: GSL's fastest for a well-posed fit of 2000 points and
// 4 parameters, faster than its default QR, and the one our own fit's normal equations are
// fairly compared with). The fit
// takes at most 0.45 of scipy's time and 0.25 of GSL's, and its parameters lie within a tenth
// of each parameter's standard error of each reference's. Each side's iterations and its
// evaluations of the model and of its derivatives are printed beside its times, so that a
// difference in time can be told from a difference in the work done.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifdef QL785_HAVE_GSL
#include <gsl/gsl_blas.h>
#include <gsl/gsl_multifit_nlinear.h>
#endif

#include "bench/counting_curve.h"
#include "bench/targets.h"
#include "fitting/fit_models.h"
#include "fitting/least_squares.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int kPoints = 2000;
// Sizes Params and the GSL problem alike, and leaves 2000 - 4 = 1996 degrees of freedom for the
// variance in TimeGsl.
constexpr int kTerms = 4;
// Time runs a fit 320 times in all and keeps the last 300; TimeScipy hands the same two numbers to
// its script.
constexpr int kRepetitions = 300;
constexpr int kWarmUp = 20;
constexpr double kLargestScipyShare = 0.45;
constexpr double kLargestGslShare = 0.25;
// Parameters agree when they differ by at most this part of the reference's standard error: a
// background near 0 makes a relative tolerance meaningless.
constexpr double kLargestErrorShare = 0.1;
// The references' stop rules, GSL's as its examples set them; scipy's are curve_fit's defaults.
constexpr double kGslTolerance = 1e-8;
// A fit that reaches this cap makes the GSL driver return a status other than success, which
// TimeGsl turns into an error.
constexpr int kGslMaxIterations = 200;

using Params = std::array<double, kTerms>;

// A peak of 1000 counts, 40 points wide (w = 2 x 40^2), at point 1000.3 on a floor of 50.
std::vector<float> PoissonPeak() {
    // The fixed seed gives the same counts on each run with a given standard library; the
    // algorithm behind poisson_distribution differs between libraries.
    std::mt19937 random(785);
    std::vector<float> y(kPoints + 1, 0.0f);  // y[i] for point i; y[0] unused
    for (int i = 1; i <= kPoints; ++i) {
        const double t = i - 1000.3;
        // At point 1000, t is -0.3 and the mean is about 1049.97; at point 1 the exponential
        // vanishes and the mean is 50. The floor keeps the mean positive, as the Poisson
        // distribution requires.
        const double mean = 1000.0 * std::exp(-t * t / 3200.0) + 50.0;
        y[static_cast<size_t>(i)] =
            static_cast<float>(std::poisson_distribution<int>(mean)(random));
    }
    return y;
}

struct Spread {
    double min = 0;
    double median = 0;
};

// Takes its own copy because it sorts. The list must not be empty. For 300 values the median is
// element 150, the upper of the two middle ones, not their average.
Spread SpreadOf(std::vector<double> microseconds) {
    std::sort(microseconds.begin(), microseconds.end());
    return {microseconds.front(), microseconds[microseconds.size() / 2]};
}

// Times `fit` over the warm-up and the repetitions.
Spread Time(const std::function<void()>& fit) {
    std::vector<double> microseconds;
    for (int run = 0; run < kWarmUp + kRepetitions; ++run) {
        // Each run is timed separately, so that a minimum and a median can be taken; the steady
        // clock does not jump when the system time is set.
        const auto start = std::chrono::steady_clock::now();
        fit();
        const auto end = std::chrono::steady_clock::now();
        if (run >= kWarmUp) {
            microseconds.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    return SpreadOf(std::move(microseconds));
}

// The work of one fit: its iterations (scipy's MINPACK reports none; it forms the Jacobian once
// an iteration), and its passes over the points for the model's values and for its derivatives.
struct Work {
    int iterations = -1;
    int functionEvaluations = 0;
    int jacobianEvaluations = 0;
};

struct Fit {
    Spread spread;
    Params params{};
    Params errors{};  // the references' standard errors
    Work work;
};

// The order is height, width term w, centre, floor, the same as GslResiduals reads; the fits are
// compared index by index, so it must not change on one side alone.
Params ToParams(const FitParams& a) {
    return {a[0], a[1], a[2], a[3]};
}

std::optional<Fit> TimeOurs(const std::vector<float>& y, const FitParams& start,
                            std::string& error) {
    const std::vector<float> x(y.size(), 0.0f);  // the Gaussian runs over the point number
    const ModelCurve curve{FitModel::Gaussian, x.data(), 0.0f};
    const FitStretch stretch{y.data(), 1, kPoints};
    FitParams fitted{};
    FitRun run;
    Fit fit;
    fit.spread = Time([&] {
        fitted = start;
        run = IterateFit(curve, stretch, fitted, [](float) { return false; });
        benchmark::DoNotOptimize(fitted);
    });
    if (run.end != FitStepEnd::Accepted) {
        error = "the fit did not end by its stop rules";
        return std::nullopt;
    }
    fit.params = ToParams(fitted);
    const CountingCurve<ModelCurve> counting{curve, stretch.first, 0, 0};
    fitted = start;
    const FitRun counted = IterateFit(counting, stretch, fitted, [](float) { return false; });
    fit.work = {counted.acceptedSteps, counting.values, counting.slopes};
    return fit;
}

// Writes raw floats in the machine's byte order, 2000 x 4 = 8000 bytes, skipping the unused y[0].
bool WritePoints(const std::filesystem::path& path, const std::vector<float>& y) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(y.data() + 1),
              static_cast<std::streamsize>(kPoints * sizeof(float)));
    // Closing flushes the buffer, so a write that fails only then still shows in the returned
    // state.
    out.close();
    return static_cast<bool>(out);
}

// Stops at the first value that is missing or not a number, and p may then be partly overwritten.
bool ReadParams(std::istream& in, Params& p) {
    for (double& v : p) {
        if (!(in >> v)) {
            return false;
        }
    }
    return true;
}

std::optional<Fit> TimeScipy(const std::vector<float>& y, const FitParams& start,
                             std::string& error) {
    const ScratchDir scratch("gauss-fit");
    const auto data = scratch.Path() / "counts.f32";
    const auto report = scratch.Path() / "report.txt";
    if (!WritePoints(data, y)) {
        error = "cannot write " + data.string();
        return std::nullopt;
    }
    std::ostringstream command;
    command.precision(9);
    // Debian's python3, where python3-scipy is installed, whatever else is earlier in PATH.
    command << "/usr/bin/python3 '" QL785_BENCH_SOURCE_DIR "/gauss_fit_scipy.py' '" << data.string()
            << "' " << kRepetitions << ' ' << kWarmUp;
    for (float p : start) {
        command << ' ' << p;
    }
    command << " > '" << report.string() << "' 2>&1";
    const int status = std::system(command.str().c_str());
    std::ifstream in(report);
    std::ostringstream text;
    text << in.rdbuf();
    std::istringstream lines(text.str());
    Fit fit;
    if (status != 0 || !(lines >> fit.spread.min >> fit.spread.median) ||
        !ReadParams(lines, fit.params) || !ReadParams(lines, fit.errors) ||
        !(lines >> fit.work.functionEvaluations >> fit.work.jacobianEvaluations)) {
        error = "scipy.optimize.curve_fit did not run (scripts/bench.sh installs python3-scipy): " +
                text.str();
        return std::nullopt;
    }
    return fit;
}

#ifdef QL785_HAVE_GSL

// Reaches the callbacks through GSL's untyped pointer. It does not own the points, which must
// outlive the fit.
struct GslData {
    const std::vector<float>* y;
};

// The residuals f(i) - y(i) and their Jacobian, in double precision.
int GslResiduals(const gsl_vector* p, void* data, gsl_vector* f) {
    const std::vector<float>& y = *static_cast<GslData*>(data)->y;
    const double a = gsl_vector_get(p, 0), w = gsl_vector_get(p, 1), c = gsl_vector_get(p, 2),
                 b = gsl_vector_get(p, 3);
    for (int i = 1; i <= kPoints; ++i) {
        const double t = i - c;
        // Point i goes to row i - 1: GSL counts from 0, while y is indexed by point number.
        gsl_vector_set(f, static_cast<size_t>(i - 1), a * std::exp(-t * t / w) + b - y[i]);
    }
    return GSL_SUCCESS;
}

// The columns are the derivatives by a, w, c and b, in the order of the parameters; y drops out.
// With a = 1000, w = 3200 and t = 40, e is 0.607 and the row is about 0.607, 0.0948, 15.2, 1. A
// change to the model in GslResiduals needs the matching change here.
int GslJacobian(const gsl_vector* p, void*, gsl_matrix* j) {
    const double a = gsl_vector_get(p, 0), w = gsl_vector_get(p, 1), c = gsl_vector_get(p, 2);
    for (int i = 1; i <= kPoints; ++i) {
        const double t = i - c;
        const double e = std::exp(-t * t / w);
        const size_t row = static_cast<size_t>(i - 1);
        gsl_matrix_set(j, row, 0, e);
        gsl_matrix_set(j, row, 1, a * e * t * t / (w * w));
        gsl_matrix_set(j, row, 2, 2 * a * e * t / w);
        gsl_matrix_set(j, row, 3, 1.0);
    }
    return GSL_SUCCESS;
}

// The workspace is allocated once; each timed fit initialises it from the start and drives it.
std::optional<Fit> TimeGsl(const std::vector<float>& y, const FitParams& start,
                           std::string& error) {
    GslData data{&y};
    gsl_multifit_nlinear_fdf fdf{};
    fdf.f = GslResiduals;
    fdf.df = GslJacobian;
    fdf.n = kPoints;
    fdf.p = kTerms;
    fdf.params = &data;
    gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
    parameters.trs = gsl_multifit_nlinear_trs_lm;
    parameters.solver = gsl_multifit_nlinear_solver_cholesky;
    gsl_multifit_nlinear_workspace* w =
        gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &parameters, kPoints, kTerms);
    gsl_vector* x0 = gsl_vector_alloc(kTerms);
    for (int k = 0; k < kTerms; ++k) {
        gsl_vector_set(x0, static_cast<size_t>(k), start[static_cast<size_t>(k)]);
    }
    int status = GSL_SUCCESS;
    Fit fit;
    fit.spread = Time([&] {
        int info = 0;
        gsl_multifit_nlinear_init(x0, &fdf, w);
        status = gsl_multifit_nlinear_driver(kGslMaxIterations, kGslTolerance, kGslTolerance, 0.0,
                                             nullptr, nullptr, &info, w);
    });
    fit.work = {static_cast<int>(gsl_multifit_nlinear_niter(w)), static_cast<int>(fdf.nevalf),
                static_cast<int>(fdf.nevaldf)};
    gsl_matrix* covariance = gsl_matrix_alloc(kTerms, kTerms);
    gsl_multifit_nlinear_covar(gsl_multifit_nlinear_jac(w), 0.0, covariance);
    double squares = 0;
    gsl_blas_ddot(gsl_multifit_nlinear_residual(w), gsl_multifit_nlinear_residual(w), &squares);
    const double variance = squares / (kPoints - kTerms);
    for (int k = 0; k < kTerms; ++k) {
        const size_t kk = static_cast<size_t>(k);
        fit.params[kk] = gsl_vector_get(gsl_multifit_nlinear_position(w), kk);
        fit.errors[kk] = std::sqrt(variance * gsl_matrix_get(covariance, kk, kk));
    }
    gsl_matrix_free(covariance);
    gsl_vector_free(x0);
    gsl_multifit_nlinear_free(w);
    if (status != GSL_SUCCESS) {
        error = std::string("gsl_multifit_nlinear_driver: ") + gsl_strerror(status);
        return std::nullopt;
    }
    return fit;
}

#else

// Stands in when GSL is not built in; Compare then prints this message and counts the gsl figures
// as missed.
std::optional<Fit> TimeGsl(const std::vector<float>&, const FitParams&, std::string& error) {
    error = "built without GSL (scripts/bench.sh installs libgsl-dev)";
    return std::nullopt;
}

#endif

// The largest difference of a parameter from the reference's, in the reference's standard
// errors.
double LargestErrorShare(const Fit& ours, const Fit& reference) {
    double largest = 0;
    for (size_t k = 0; k < kTerms; ++k) {
        // A difference of 0.3 against a standard error of 6 counts as 0.05, within the limit of
        // 0.1.
        largest = std::max(largest,
                           std::fabs(ours.params[k] - reference.params[k]) / reference.errors[k]);
    }
    return largest;
}

void PrintFit(const char* name, const Fit& fit, bool withErrors) {
    std::printf("  %-6s min %8.1f us, median %8.1f us; P1..P4", name, fit.spread.min,
                fit.spread.median);
    for (size_t k = 0; k < kTerms; ++k) {
        std::printf(" %.6g", fit.params[k]);
        if (withErrors) {
            std::printf(" +- %.3g", fit.errors[k]);
        }
    }
    std::printf("\n         ");
    if (fit.work.iterations >= 0) {
        std::printf("%d iterations, ", fit.work.iterations);
    }
    std::printf("%d function evaluations, %d Jacobian evaluations\n", fit.work.functionEvaluations,
                fit.work.jacobianEvaluations);
}

// For "scipy" and "min" the label is "gaussian fit / scipy, min" and the counter is
// "scipy_ratio_min".
Target TimeTarget(const char* reference, const char* by, double share) {
    return {std::string("gaussian fit / ") + reference + ", " + by,
            std::string(reference) + "_ratio_" + by, Bound::AtMost, share};
}

// The time figures against one reference, and the agreement of the parameters with it; a
// reference that did not run misses its figures.
void Compare(benchmark::State& state, const char* name, const Fit& ours,
             const std::optional<Fit>& reference, const std::string& error, double share) {
    const Target byMin = TimeTarget(name, "min", share);
    const Target byMedian = TimeTarget(name, "median", share);
    const Target agreement{std::string("gaussian fit vs ") + name + ", parameters",
                           std::string(name) + "_standard_errors", Bound::AtMost,
                           kLargestErrorShare};
    if (!reference) {
        std::printf("  %s: %s\n", name, error.c_str());
        for (const Target& t : {byMin, byMedian, agreement}) {
            // Infinity lies above any upper bound, so the figure is reported as a miss instead of
            // being left out.
            ReportAgainstTarget(state, t, std::numeric_limits<double>::infinity());
        }
        return;
    }
    PrintFit(name, *reference, true);
    ReportAgainstTarget(state, byMin, ours.spread.min / reference->spread.min);
    ReportAgainstTarget(state, byMedian, ours.spread.median / reference->spread.median);
    ReportAgainstTarget(state, agreement, LargestErrorShare(ours, *reference));
}

void GaussianFitAgainstScipyAndGsl(benchmark::State& state) {
    const std::vector<float> y = PoissonPeak();
    const std::vector<float> x(y.size(), 0.0f);
    // All three fits begin from this one estimate, so the ratios compare the fitting and not the
    // starting guess.
    const FitStart start =
        StartingParameters(FitModel::Gaussian, x.data(), y.data(), 1, kPoints, {});
    for (auto _ : state) {
        std::string error;
        const std::optional<Fit> ours = TimeOurs(y, start.params, error);
        // Without our own fit there is nothing to compare, so the benchmark stops; a failed
        // reference only costs its own figures.
        if (!ours) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::string scipyError, gslError;
        const std::optional<Fit> scipy = TimeScipy(y, start.params, scipyError);
        const std::optional<Fit> gsl = TimeGsl(y, start.params, gslError);
        PrintFit("ours", *ours, false);
        Compare(state, "scipy", *ours, scipy, scipyError, kLargestScipyShare);
        Compare(state, "gsl", *ours, gsl, gslError, kLargestGslShare);
    }
}

}  // namespace

// One iteration is enough, since the repetitions happen inside each timing; more would run the
// whole comparison again.
BENCHMARK(GaussianFitAgainstScipyAndGsl)->Iterations(1)->Unit(benchmark::kMillisecond);
