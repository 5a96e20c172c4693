#pragma once
// Each benchmark's figure beside its target. The figure, the target and whether it was met go
// into the benchmark's counters, and into a summary printed after all benchmarks have run, so a
// missed target is as visible as a met one.

#include <benchmark/benchmark.h>

#include <ostream>
#include <string>
#include <vector>

enum class Bound {
    AtMost,  // the figure may equal the target
    Below,   // the figure must stay under it
};

struct Target {
    std::string figure;  // what is measured, e.g. "scan CPU time"
    std::string unit;    // e.g. "ms"
    Bound bound;
    double limit;
};

// Records `measured` against `target` (the last report of a figure counts) and sets the counters
// "<unit>" (the figure), "target_<unit>" and "target_met" (1 or 0).
void ReportAgainstTarget(benchmark::State& state, const Target& target, double measured);

// A figure measured in several runs: its smallest and its median value.
struct Repeated {
    double min = 0;
    double median = 0;
    int runs = 0;
};
Repeated OfRuns(std::vector<double> values);

// Records a figure of several runs against `target`, judged by its median so that one lucky run
// cannot meet it; `reference` names what it was paired with in the same runs, and is printed
// beneath it.
void ReportAgainstTarget(benchmark::State& state, const Target& target, const Repeated& measured,
                         const std::string& reference);

// A figure that could not be measured counts as missed; `why` is printed beneath it.
void ReportNotMeasured(const Target& target, const std::string& why);

// One line per figure: measured, target, met or MISSED. Returns whether all were met.
bool PrintTargetSummary(std::ostream& out);
