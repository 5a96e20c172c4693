/*
 * Collects one outcome per figure in a map that lives as long as the process, and prints them
 * together at the end. The reporting functions fill the map, and those given a benchmark state set
 * its counters too. PrintTargetSummary judges the stored outcomes with the same Met test the
 * counters use, so it has to run after the benchmarks.
 */
#include "bench/targets.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <optional>

namespace {

struct Outcome {
    Target target;
    std::optional<double> measured;  // none when it could not be measured
    std::optional<Repeated> runs;
    std::string note;  // the paired reference, or why nothing was measured
};

// Built on first use and keyed by the figure's name, so the summary comes out in name order, not
// in the order of the reports.
std::map<std::string, Outcome>& Outcomes() {
    static std::map<std::string, Outcome> outcomes;
    return outcomes;
}

// With a limit of 0.4, a measured 0.4 meets AtMost but not Below. A NaN meets neither, since its
// comparisons are false.
bool Met(const Target& target, double measured) {
    return target.bound == Bound::AtMost ? measured <= target.limit : measured < target.limit;
}

bool Met(const Outcome& outcome) {
    return outcome.measured && Met(outcome.target, *outcome.measured);
}

void SetCounters(benchmark::State& state, const Target& target, double measured) {
    state.counters[target.unit] = measured;
    state.counters["target_" + target.unit] = target.limit;
    state.counters["target_met"] = Met(target, measured) ? 1 : 0;
}

}  // namespace

void ReportAgainstTarget(benchmark::State& state, const Target& target, double measured) {
    SetCounters(state, target, measured);
    Outcomes().insert_or_assign(target.figure, Outcome{target, measured, std::nullopt, ""});
}

Repeated OfRuns(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    Repeated repeated;
    repeated.runs = static_cast<int>(values.size());
    // No values leave zeros and a run count of 0; front() below needs at least one.
    if (values.empty()) {
        return repeated;
    }
    const size_t n = values.size();
    repeated.min = values.front();
    // For 1, 2, 3, 10 the median is (2 + 3) / 2 = 2.5; for 1, 2, 10 it is 2.
    repeated.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return repeated;
}

void ReportAgainstTarget(benchmark::State& state, const Target& target, const Repeated& measured,
                         const std::string& reference) {
    SetCounters(state, target, measured.median);
    state.counters["min_" + target.unit] = measured.min;
    Outcomes().insert_or_assign(target.figure,
                                Outcome{target, measured.median, measured, reference});
}

void ReportNotMeasured(const Target& target, const std::string& why) {
    Outcomes().insert_or_assign(target.figure, Outcome{target, std::nullopt, std::nullopt, why});
}

bool PrintTargetSummary(std::ostream& out) {
    bool allMet = true;
    out << "\nFigures against their targets (figures of several runs: the median, judged, and the "
           "smallest):\n";
    for (const auto& [figure, outcome] : Outcomes()) {
        const Target& t = outcome.target;
        const bool met = Met(outcome);
        // A miss does not end the loop, so every figure is printed. With nothing recorded the
        // result is true.
        allMet = allMet && met;
        // The width of 12 holds for the next value only, the figure or the dash; the precision of
        // 4 digits stays for the limit and the minimum.
        out << "  " << std::left << std::setw(44) << figure << std::right << std::setw(12)
            << std::setprecision(4);
        if (outcome.measured) {
            out << *outcome.measured;
        } else {
            out << "-";
        }
        out << ' ' << t.unit << "   target " << (t.bound == Bound::AtMost ? "<= " : "< ") << t.limit
            << ' ' << t.unit << "   " << (met ? "met" : "MISSED");
        if (outcome.runs) {
            out << "   min " << outcome.runs->min << " of " << outcome.runs->runs << " runs";
        }
        out << '\n';
        if (!outcome.note.empty()) {
            out << "      " << outcome.note << '\n';
        }
    }
    return allMet;
}
