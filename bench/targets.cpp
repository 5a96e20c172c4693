#include "bench/targets.h"

#include <iomanip>
#include <map>

namespace {

struct Outcome {
    Target target;
    double measured;
};

std::map<std::string, Outcome>& Outcomes() {
    static std::map<std::string, Outcome> outcomes;
    return outcomes;
}

bool Met(const Target& target, double measured) {
    return target.bound == Bound::AtMost ? measured <= target.limit : measured < target.limit;
}

}  // namespace

void ReportAgainstTarget(benchmark::State& state, const Target& target, double measured) {
    const bool met = Met(target, measured);
    state.counters[target.unit] = measured;
    state.counters["target_" + target.unit] = target.limit;
    state.counters["target_met"] = met ? 1 : 0;
    Outcomes().insert_or_assign(target.figure, Outcome{target, measured});
}

bool PrintTargetSummary(std::ostream& out) {
    bool allMet = true;
    out << "\nFigures against their targets:\n";
    for (const auto& [figure, outcome] : Outcomes()) {
        const Target& t = outcome.target;
        const bool met = Met(t, outcome.measured);
        allMet = allMet && met;
        out << "  " << std::left << std::setw(44) << figure << std::right << std::setw(12)
            << std::setprecision(4) << outcome.measured << ' ' << t.unit << "   target "
            << (t.bound == Bound::AtMost ? "<= " : "< ") << t.limit << ' ' << t.unit << "   "
            << (met ? "met" : "MISSED") << '\n';
    }
    return allMet;
}
