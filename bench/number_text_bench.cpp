// Number texts against the C library: each round writes the same values with every format the
// program uses, called as the program calls them, then with snprintf's nearest conversion of the
// same field (its texts included), then with std::to_chars's bare conversion of the number (no
// field, no texts), the order turning round by round so that each sees the same machine and
// load. Judged: the median time per text of the program's formatter over snprintf's, for all
// formats together and for the slowest one; to_chars is printed beside them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "bench/targets.h"

namespace {

// How the program hands its values to a format, and the same for snprintf.
enum class Shape {
    Number,          // FormatNumber(format, value)
    Integer,         // the same, an integer item: snprintf gets the rounded value
    TextNumber,      // FormatValues(format, {text, value}), as the cursor's readout and the origin
    TextNumberText,  // FormatValues(format, {",", value, "\r"}), as a setting sent to the counter
    IntegerText,     // FormatValues(format, {value, "\r"}), as the point asked for
    Integers,        // FormatValues(format, {value x count}), as the configuration file's lines
};

struct FormatCase {
    const char* program;
    const char* library;
    Shape shape;
    std::chars_format form;  // to_chars's nearest conversion of the number
    int precision;           // -1: an integer
    const char* text = "";
    int count = 1;
};

constexpr std::chars_format kFixed = std::chars_format::fixed;
constexpr std::chars_format kScientific = std::chars_format::scientific;
constexpr std::chars_format kGeneral = std::chars_format::general;

// Every format of the program: the settings' values, the fit's figures, the cursor's readout,
// the axes' labels (built as "(fw.n)" and "(ix  )"), the counter's commands and the
// configuration file.
const FormatCase kFormats[] = {
    {"(1p,g10.3,a1)", "%10.3g", Shape::Number, kGeneral, 3},
    {"(1p,g9.2,a1)", "%9.2g", Shape::Number, kGeneral, 2},
    {"(f8.0,a1)", "%8.0f", Shape::Number, kFixed, 0},
    {"(f7.0,a1)", "%7.0f", Shape::Number, kFixed, 0},
    {"(1p,e7.0,a1)", "%7.0e", Shape::Number, kScientific, 0},
    {"(1p,e14.4,a1)", "%14.4e", Shape::Number, kScientific, 4},
    {"(1p,e12.4,a1)", "%12.4e", Shape::Number, kScientific, 4},
    {"(1p,e11.4,a1)", "%11.4e", Shape::Number, kScientific, 4},
    {"(1p,e9.2,a1)", "%9.2e", Shape::Number, kScientific, 2},
    {"(1P,E12.4)", "%12.4e", Shape::Number, kScientific, 4},
    {"(f6.2)", "%6.2f", Shape::Number, kFixed, 2},
    {"(i5  )", "%5lld", Shape::Integer, kFixed, -1},
    {"(i3)", "%3lld", Shape::Integer, kFixed, -1},
    {"(i4)", "%4lld", Shape::Integer, kFixed, -1},
    {"(a3,f14.0,a1)", "%s%14.0f", Shape::TextNumber, kFixed, 0, "X ="},
    {"(a3,1p,e14.3,a1)", "%s%14.3e", Shape::TextNumber, kScientific, 3, "Y ="},
    {"(a,1p,e11.4)", "%s%11.4e", Shape::TextNumber, kScientific, 4, "Origin ="},
    {"(a1,i4,a1,a1)", "%s%4lld%s", Shape::TextNumberText, kFixed, -1},
    {"(a1,e11.3,a1,a1)", "%s%11.3e%s", Shape::TextNumberText, kScientific, 3},
    {"(i4,a1)", "%4lld%s", Shape::IntegerText, kFixed, -1},
    {"(4i5)", "%5lld%5lld%5lld%5lld", Shape::Integers, kFixed, -1, "", 4},
    {"(9i5)", "%5lld%5lld%5lld%5lld%5lld%5lld%5lld%5lld%5lld", Shape::Integers, kFixed, -1, "", 9},
};

// Values such as the program shows: settings, counts, axis labels, halves, tiny and huge ones.
constexpr double kValues[] = {0.0,     0.15,      -0.15,   1.5,     2.5,        12.34, 123.4,
                              999.5,   1000.0,    -2.5e-5, 1e-100,  0.125,      0.05,  9.9995,
                              99999.5, 1234567.0, 6.02e23, 0.1 * 3, -12345.678, 37.0};

std::string ProgramText(const FormatCase& c, double v) {
    switch (c.shape) {
        case Shape::Number:
        case Shape::Integer:
            return FormatNumber(c.program, v);
        case Shape::TextNumber:
            return FormatValues(c.program, {std::string_view(c.text), v});
        case Shape::TextNumberText:
            return FormatValues(c.program, {",", v, std::string_view("\r")});
        case Shape::IntegerText:
            return FormatValues(c.program, {v, std::string_view("\r")});
        case Shape::Integers:
            return c.count == 4 ? FormatValues(c.program, {v, v, v, v})
                                : FormatValues(c.program, {v, v, v, v, v, v, v, v, v});
    }
    return {};
}

// Integers out of range of the field are asterisks in the program; snprintf is given a value
// it can take.
long long Rounded(double v) {
    return std::fabs(v) < 1e18 ? std::llround(v) : 0;
}

int LibraryText(const FormatCase& c, double v, char* text, size_t size) {
    const long long i = Rounded(v);
    switch (c.shape) {
        case Shape::Number:
            return std::snprintf(text, size, c.library, v);
        case Shape::Integer:
            return std::snprintf(text, size, c.library, i);
        case Shape::TextNumber:
            return std::snprintf(text, size, c.library, c.text, v);
        case Shape::TextNumberText:
            return c.precision < 0 ? std::snprintf(text, size, c.library, ",", i, "\r")
                                   : std::snprintf(text, size, c.library, ",", v, "\r");
        case Shape::IntegerText:
            return std::snprintf(text, size, c.library, i, "\r");
        case Shape::Integers:
            return c.count == 4 ? std::snprintf(text, size, c.library, i, i, i, i)
                                : std::snprintf(text, size, c.library, i, i, i, i, i, i, i, i, i);
    }
    return 0;
}

char* CharsText(const FormatCase& c, double v, char* text, size_t size) {
    if (c.precision < 0) {
        return std::to_chars(text, text + size, Rounded(v)).ptr;
    }
    return std::to_chars(text, text + size, v, c.form, c.precision).ptr;
}

// The time per text of one pass over every value.
template <typename Write>
double NanosecondsPerText(Write write) {
    const auto start = std::chrono::steady_clock::now();
    for (double value : kValues) {
        write(value);
    }
    const std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - start;
    return elapsed.count() / static_cast<double>(std::size(kValues));
}

struct Times {
    std::vector<double> program, library, chars;
};

void RunRound(const FormatCase& c, Times& t, int round) {
    const auto program = [&] {
        t.program.push_back(NanosecondsPerText([&](double v) {
            std::string text = ProgramText(c, v);
            benchmark::DoNotOptimize(text.data());
        }));
    };
    const auto library = [&] {
        t.library.push_back(NanosecondsPerText([&](double v) {
            char text[128];
            benchmark::DoNotOptimize(LibraryText(c, v, text, sizeof text));
            benchmark::DoNotOptimize(text);
        }));
    };
    const auto chars = [&] {
        t.chars.push_back(NanosecondsPerText([&](double v) {
            char text[128];
            benchmark::DoNotOptimize(CharsText(c, v, text, sizeof text));
            benchmark::DoNotOptimize(text);
        }));
    };
    switch (round % 3) {
        case 0:
            program(), library(), chars();
            break;
        case 1:
            library(), chars(), program();
            break;
        default:
            chars(), program(), library();
    }
}

// Per round, the sum over the formats: the time of one text in each format.
std::vector<double> Sums(const std::vector<Times>& times, std::vector<double> Times::*side) {
    std::vector<double> sums((times.front().*side).size(), 0.0);
    for (const Times& t : times) {
        for (size_t r = 0; r < sums.size(); ++r) {
            sums[r] += (t.*side)[r];
        }
    }
    return sums;
}

// The program's time over a reference's, by the medians and by the minima.
Repeated Ratio(const std::vector<double>& program, const std::vector<double>& reference) {
    const Repeated p = OfRuns(program);
    const Repeated r = OfRuns(reference);
    return Repeated{p.min / r.min, p.median / r.median, p.runs};
}

std::string Described(const char* name, const std::vector<double>& program,
                      const std::vector<double>& library, const std::vector<double>& chars) {
    const Repeated p = OfRuns(program);
    const Repeated l = OfRuns(library);
    const Repeated c = OfRuns(chars);
    std::ostringstream out;
    out.precision(3);
    out << name << ": program " << p.median << " ns (min " << p.min << "), snprintf " << l.median
        << " ns (min " << l.min << "), to_chars " << c.median << " ns (min " << c.min
        << "; the bare number, no field), per text; program / to_chars " << p.median / c.median;
    return out.str();
}

void NumberTextAgainstSnprintf(benchmark::State& state) {
    std::vector<Times> times(std::size(kFormats));
    int round = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < std::size(kFormats); ++i) {
            RunRound(kFormats[i], times[i], round);
        }
        ++round;
    }
    size_t slowest = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        const double ratio = Ratio(times[i].program, times[i].library).median;
        state.counters[std::string(kFormats[i].program) + "_ratio"] = ratio;
        if (ratio > Ratio(times[slowest].program, times[slowest].library).median) {
            slowest = i;
        }
    }
    const auto program = Sums(times, &Times::program);
    const auto library = Sums(times, &Times::library);
    const auto chars = Sums(times, &Times::chars);
    ReportAgainstTarget(
        state, {"number text / snprintf, every format", "ratio", Bound::AtMost, 1.0},
        Ratio(program, library), Described("one text in each format", program, library, chars));
    const Times& s = times[slowest];
    ReportAgainstTarget(
        state, {"number text / snprintf, slowest format", "slowest_ratio", Bound::AtMost, 1.0},
        Ratio(s.program, s.library),
        Described(kFormats[slowest].program, s.program, s.library, s.chars));
}

}  // namespace

BENCHMARK(NumberTextAgainstSnprintf)->Iterations(2000)->Unit(benchmark::kMicrosecond);
