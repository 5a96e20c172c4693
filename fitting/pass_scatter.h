#pragma once
// The scatter of the passes over a region of a trace of counts, in a box of its own under the
// statistics' results: how many passes, and their dispersion (the passes' sample variance over
// their mean) averaged over the region and at its worst point. Poisson counts give 1; a light
// source that fluctuates more gives more, seen at a glance.

#include <optional>

#include "fitting/region_select.h"
#include "frame/state/program.h"

struct PassScatter {
    int passes = 0;             // the fewest passes at a point of the region
    double meanDispersion = 0;  // averaged over the points of the region
    double maxDispersion = 0;
};

// Nothing where the trace holds no counts or a point of the region has fewer than two passes.
std::optional<PassScatter> RegionPassScatter(const Program& p, int axis, const Region& r);

// Opens the box under `above` when the region has a scatter; the box to close, if one opened.
std::optional<GfxRect> OpenPassScatterBox(Program& p, int axis, const Region& r,
                                          const GfxRect& above);
void ClosePassScatterBox(Program& p, const std::optional<GfxRect>& box, const GfxRect& above);
