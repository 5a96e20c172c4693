// 25-point Savitzky-Golay smoothing of 2000 points beside scipy's (window 25, order 2, mode
// "nearest") on the same data in the same run: at most 0.4 of scipy's time, by the minimum and by
// the median of many calls each. Our coefficients are constants, so scipy's are computed once
// and only its filtering is timed, as scipy.signal.savgol_filter does it after computing them.
// Beside both, the same coefficients as a plain compiled FIR (a loop over the neighbours of each
// point, the end values repeated beyond the ends), built with the program's own flags: ours takes
// at most its time. The three results must also agree.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/targets.h"
#include "display/records/scan_state.h"
#include "processing/smoothing.h"

namespace {

constexpr int kPoints = 2000;
// The value SmoothingCoefficients takes for the 25-point window, not a number of points.
constexpr int kWindow25 = 3;
// This count and the warm-up also go to the scipy script, so both sides are asked for the same
// number of calls.
constexpr int kRepetitions = 3000;
constexpr int kWarmUp = 200;
constexpr double kLargestRatio = 0.4;
// The two filters round differently (scipy sums in double); their results agree far closer.
constexpr double kLargestRelativeDifference = 1e-5;

// A resonance on a floor with counting noise, as a scan gives it.
std::vector<float> Signal() {
    std::vector<float> x;
    // The fixed seed gives the same noise in every run; the generator wraps modulo 2^32 by
    // unsigned arithmetic.
    uint32_t state = 785;
    for (int i = 1; i <= kPoints; ++i) {
        state = state * 1664525u + 1013904223u;
        // The peak is at point 1000, where the offset is 0 and the value 5200 plus noise. At point
        // 1150 the offset is 1 and the 5000 has fallen to 5000 / e, about 1839. The top 7 bits of
        // the state add 0 to 127.
        const double offset = (i - 1000) / 150.0;
        x.push_back(static_cast<float>(200 + 5000 * std::exp(-offset * offset) + (state >> 25)));
    }
    return x;
}

struct Spread {
    double min = 0;
    double median = 0;
};

// Sorts its own copy. For an even count the median is the upper of the two middle values: of 3000
// times, the one at index 1500. The list must not be empty.
Spread SpreadOf(std::vector<double> microseconds) {
    std::sort(microseconds.begin(), microseconds.end());
    return {microseconds.front(), microseconds[microseconds.size() / 2]};
}

// Each call smooths a fresh copy of the data in a trace of the program's size.
Spread TimeSmoothTrace(const std::vector<float>& input, std::vector<float>& output) {
    // The points start at index 1 and element 0 stays unused, hence the one extra element.
    std::array<float, kMaxPoints + 1> trace{};
    const std::span<float> points = std::span<float>(trace).subspan(1, kPoints);
    std::vector<double> microseconds;
    for (int run = 0; run < kWarmUp + kRepetitions; ++run) {
        // SmoothTrace works in place, so the input is restored before each run; the copy is made
        // before the clock starts and is not timed.
        std::copy(input.begin(), input.end(), points.begin());
        const auto start = std::chrono::steady_clock::now();
        SmoothTrace(SmoothingCoefficients(kWindow25), points);
        // Makes the compiler treat the smoothed points as used, so that their stores are finished
        // before the second clock reading.
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        if (run >= kWarmUp) {
            microseconds.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    // Every run starts from the same input, so the last result stands for them all.
    output.assign(points.begin(), points.end());
    return SpreadOf(std::move(microseconds));
}

// The plain FIR: each point the sum of the coefficients times its neighbours, in single
// precision as ours, the end values repeated beyond the ends in a padded copy, the sum taken
// coefficient by coefficient over all points so that the compiler vectorises it.
void PlainFir(std::span<const float> coefficients, std::span<const float> in,
              std::span<float> out) {
    const size_t half = coefficients.size() / 2;
    const size_t n = in.size();
    std::array<float, kPoints + 64> padded{};
    std::fill_n(padded.begin(), half, in.front());
    std::copy(in.begin(), in.end(), padded.begin() + static_cast<std::ptrdiff_t>(half));
    std::fill_n(padded.begin() + static_cast<std::ptrdiff_t>(half + n), half, in.back());
    std::fill(out.begin(), out.end(), 0.0f);
    for (size_t k = 0; k < coefficients.size(); ++k) {
        const float c = coefficients[k];
        for (size_t i = 0; i < n; ++i) {
            out[i] += c * padded[i + k];
        }
    }
}

// Each call filters a fresh copy of the data, as ours does.
Spread TimePlainFir(const std::vector<float>& input, std::vector<float>& output) {
    std::vector<float> copy(input.size());
    output.assign(input.size(), 0.0f);
    std::vector<double> microseconds;
    for (int run = 0; run < kWarmUp + kRepetitions; ++run) {
        std::copy(input.begin(), input.end(), copy.begin());
        const auto start = std::chrono::steady_clock::now();
        PlainFir(SmoothingCoefficients(kWindow25), copy, output);
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        if (run >= kWarmUp) {
            microseconds.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    return SpreadOf(std::move(microseconds));
}

// Lives as long as one TimeScipy call, whichever way that returns. The process id in the name
// keeps benchmarks running side by side apart.
class ScratchDirectory {
  public:
    ScratchDirectory()
        : path_(std::filesystem::temp_directory_path() /
                ("ql785-savgol-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~ScratchDirectory() {
        // The error_code overload reports a failed removal without throwing, as an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

bool WritePoints(const std::filesystem::path& path, const std::vector<float>& x) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(x.data()),
              static_cast<std::streamsize>(x.size() * sizeof(float)));
    // Closing flushes the buffer, so the state tested next also covers a write that fails only
    // then.
    out.close();
    return static_cast<bool>(out);
}

// Expects raw floats without a header, 2000 * 4 = 8000 bytes. A missing or shorter file gives an
// empty vector, which TimeScipy takes as a failure.
std::vector<float> ReadPoints(const std::filesystem::path& path) {
    std::vector<float> x(kPoints);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(x.data()),
            static_cast<std::streamsize>(x.size() * sizeof(float)));
    return in.gcount() == static_cast<std::streamsize>(x.size() * sizeof(float))
               ? x
               : std::vector<float>{};
}

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ScipyRun {
    Spread spread;
    std::vector<float> output;
};

// Runs the timing script on the same data; the error says what went wrong.
std::optional<ScipyRun> TimeScipy(const std::vector<float>& input, std::string& error) {
    const ScratchDirectory scratch;
    const auto data = scratch.Path() / "input.f32";
    const auto smoothed = scratch.Path() / "scipy.f32";
    const auto report = scratch.Path() / "report.txt";
    if (!WritePoints(data, input)) {
        error = "cannot write " + data.string();
        return std::nullopt;
    }
    // Debian's python3, where python3-scipy is installed, whatever else is earlier in PATH.
    const std::string command = "/usr/bin/python3 '" QL785_BENCH_SOURCE_DIR "/savgol_scipy.py' '" +
                                data.string() + "' '" + smoothed.string() + "' " +
                                std::to_string(kRepetitions) + " " + std::to_string(kWarmUp) +
                                " > '" + report.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string text = Slurp(report);
    ScipyRun run;
    std::istringstream in(text);
    if (status != 0 || !(in >> run.spread.min >> run.spread.median)) {
        error =
            "scipy's Savitzky-Golay filtering did not run (scripts/bench.sh installs "
            "python3-scipy): " +
            text;
        return std::nullopt;
    }
    run.output = ReadPoints(smoothed);
    if (run.output.empty()) {
        error = "scipy's result could not be read";
        return std::nullopt;
    }
    return run;
}

double LargestRelativeDifference(const std::vector<float>& a, const std::vector<float>& b) {
    double largest = 0;
    double scale = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        largest = std::max(largest, std::fabs(static_cast<double>(a[i]) - b[i]));
        scale = std::max(scale, std::fabs(static_cast<double>(b[i])));
    }
    return largest / scale;
}

void ReportAgainstFir(benchmark::State& state, const Spread& ours, const Spread& fir) {
    std::printf("  the same coefficients as a plain compiled FIR: min %.2f us, median %.2f us\n",
                fir.min, fir.median);
    ReportAgainstTarget(state,
                        {"25-pt smoothing / plain FIR, min", "fir_ratio", Bound::AtMost, 1.0},
                        ours.min / fir.min);
    ReportAgainstTarget(
        state, {"25-pt smoothing / plain FIR, median", "fir_ratio_median", Bound::AtMost, 1.0},
        ours.median / fir.median);
}

void Report(benchmark::State& state, const Spread& ours, const Spread& scipy) {
    state.counters["ours_min_us"] = ours.min;
    state.counters["ours_median_us"] = ours.median;
    state.counters["scipy_min_us"] = scipy.min;
    state.counters["scipy_median_us"] = scipy.median;
    std::printf(
        "  25-point smoothing of 2000 points: ours min %.2f us, median %.2f us; "
        "scipy's filtering alone min %.2f us, median %.2f us\n",
        ours.min, ours.median, scipy.min, scipy.median);
    ReportAgainstTarget(
        state, {"25-pt smoothing / scipy filtering, min", "ratio", Bound::AtMost, kLargestRatio},
        ours.min / scipy.min);
    ReportAgainstTarget(
        state,
        {"25-pt smoothing / scipy filtering, median", "ratio_median", Bound::AtMost, kLargestRatio},
        ours.median / scipy.median);
}

void SmoothingAgainstScipy(benchmark::State& state) {
    const std::vector<float> input = Signal();
    for (auto _ : state) {
        std::vector<float> ours, fir;
        const Spread ourSpread = TimeSmoothTrace(input, ours);
        const Spread firSpread = TimePlainFir(input, fir);
        if (LargestRelativeDifference(ours, fir) > kLargestRelativeDifference) {
            state.SkipWithError("the smoothed points differ from the plain FIR's");
            return;
        }
        ReportAgainstFir(state, ourSpread, firSpread);
        std::string error;
        const std::optional<ScipyRun> scipy = TimeScipy(input, error);
        if (!scipy) {
            // A figure that could not be measured is a missed one.
            ReportAgainstTarget(
                state,
                {"25-pt smoothing / scipy filtering, min", "ratio", Bound::AtMost, kLargestRatio},
                std::numeric_limits<double>::infinity());
            state.SkipWithError(error.c_str());
            return;
        }
        const double difference = LargestRelativeDifference(ours, scipy->output);
        state.counters["relative_difference"] = difference;
        if (difference > kLargestRelativeDifference) {
            state.SkipWithError("the smoothed points differ from scipy's");
            return;
        }
        Report(state, ourSpread, scipy->spread);
    }
}

}  // namespace

// One iteration is enough, as it already holds 3000 timed calls of each filter. The time the
// library itself shows covers the whole comparison, the Python process included; the figures that
// matter are in the counters.
BENCHMARK(SmoothingAgainstScipy)->Iterations(1)->Unit(benchmark::kMillisecond);
