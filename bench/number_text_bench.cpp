// Number texts against the C library: each round writes the same values with the program's
// formats and with snprintf's nearest conversions, one after the other, so both see the same
// machine and load. The figure is the median time per value against snprintf's median.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "bench/targets.h"

namespace {

// A program format and the snprintf conversion closest to it.
struct FormatPair {
    const char* program;
    const char* library;
};

constexpr FormatPair kFormats[] = {
    {"(1p,g10.3,a1)", "%10.3g"}, {"(1p,g9.2,a1)", "%9.2g"}, {"(f8.0,a1)", "%8.0f"},
    {"(f7.0,a1)", "%7.0f"},      {"(1p,e7.0,a1)", "%7.0e"}, {"(e11.3)", "%11.3e"},
    {"(1p,e12.4)", "%12.4e"},    {"(1p,e14.3)", "%14.3e"},  {"(f4.2)", "%4.2f"},
    {"(i4)", "%4.0f"},
};

// Values such as the program shows: settings, counts, axis labels, halves, tiny and huge ones.
constexpr double kValues[] = {0.0,     0.15,      -0.15,   1.5,     2.5,        12.34, 123.4,
                              999.5,   1000.0,    -2.5e-5, 1e-100,  0.125,      0.05,  9.9995,
                              99999.5, 1234567.0, 6.02e23, 0.1 * 3, -12345.678, 37.0};

constexpr int kTexts = std::size(kFormats) * std::size(kValues);

// The time per text of one pass over every value in every format.
template <typename Write>
double NanosecondsPerText(Write write) {
    const auto start = std::chrono::steady_clock::now();
    for (const FormatPair& format : kFormats) {
        for (double value : kValues) {
            write(format, value);
        }
    }
    const std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - start;
    return elapsed.count() / kTexts;
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void NumberTextAgainstSnprintf(benchmark::State& state) {
    std::vector<double> program;
    std::vector<double> library;
    for (auto _ : state) {
        program.push_back(NanosecondsPerText([](const FormatPair& format, double value) {
            std::string text = FormatNumber(format.program, value);
            benchmark::DoNotOptimize(text.data());
        }));
        library.push_back(NanosecondsPerText([](const FormatPair& format, double value) {
            char text[64];
            benchmark::DoNotOptimize(std::snprintf(text, sizeof text, format.library, value));
            benchmark::DoNotOptimize(text);
        }));
    }
    const double programMedian = Median(program);
    const double libraryMedian = Median(library);
    state.counters["program_min_ns"] = *std::min_element(program.begin(), program.end());
    state.counters["program_median_ns"] = programMedian;
    state.counters["snprintf_min_ns"] = *std::min_element(library.begin(), library.end());
    state.counters["snprintf_median_ns"] = libraryMedian;
    ReportAgainstTarget(state,
                        {"number text / snprintf, per value (median)", "ratio", Bound::AtMost, 2.0},
                        programMedian / libraryMedian);
}

}  // namespace

BENCHMARK(NumberTextAgainstSnprintf)->Iterations(2000)->Unit(benchmark::kMicrosecond);
