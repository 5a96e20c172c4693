#include "fitting/weightings.h"

#include <algorithm>

namespace {

// The figures are those of the simulation in the user guide's "Which weighting?" section
// (scripts/weighting-table.sh): the likelihood covers the truth as its errors say at every
// count; Poisson weights bias a fit low by about a count a point, which matters below some 100
// counts; least squares scales its errors by one residual variance, which counts do not have.
constexpr WeightingEntry kEntries[] = {
    {FitWeighting::None,
     "NONE",
     "NONE",
     {"Least squares, all alike: for", "data of one variance. On", "counts its errors are off."},
     "Least squares with every point alike, the errors scaled by the residual variance: right "
     "for data whose points share one variance. On counts, whose variance grows with them, the "
     "errors are wrong (too large for the background, too small for a peak); use MLE."},
    {FitWeighting::Poisson,
     "POIS",
     "POISson",
     {"Weights 1/y: for points of", "100 counts or more; below it", "is biased low (~1 count/pt)."},
     "Least squares weighted by 1 / max(y, 1): only where every point has many counts. Weights "
     "taken from the data bias the fit low by about one count a point (a background of 5 counts "
     "comes out some 24 % low, one of 50 some 2 %), and its intervals hold the truth too rarely "
     "there; use MLE."},
    {FitWeighting::Likelihood,
     "MLE",
     "MLE",
     {"Poisson likelihood: right for", "counts at any level.", "Recommended for counts."},
     "The Poisson likelihood, recommended for counts: unbiased and its errors true at any level "
     "of counts, from a few a point up."},
    {FitWeighting::Measured,
     "MEAS",
     "MEASured",
     {"Measured from the scatter of", "the passes: for light that", "varies more than Poisson."},
     "Least squares weighted by each point's variance measured from the scatter of the "
     "acquisition's passes (two or more): right where the source fluctuates more than counting "
     "alone would, and for differences of counts."},
};

}  // namespace

std::span<const WeightingEntry> Weightings() {
    return kEntries;
}

const WeightingEntry& WeightingOf(FitWeighting weighting) {
    const auto* found = std::ranges::find(kEntries, weighting, &WeightingEntry::weighting);
    return found == std::end(kEntries) ? kEntries[0] : *found;
}

FitWeighting NextWeighting(FitWeighting weighting) {
    const auto* found = std::ranges::find(kEntries, weighting, &WeightingEntry::weighting);
    const auto* next = found == std::end(kEntries) || found + 1 == std::end(kEntries)
                           ? std::begin(kEntries)
                           : found + 1;
    return next->weighting;
}
