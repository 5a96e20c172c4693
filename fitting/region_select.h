#pragma once
// Picking a stretch of points with two cursor lines, for the statistics and the fits.

#include <optional>

#include "frame/state/program.h"

struct Region {
    int lo;
    int hi;  // lo < hi
};

// Two cursor picks over the visible points, each ended with Enter, in either order. On success
// both cursor lines stay drawn for the caller to remove. Esc in either pick, both picks on one
// point, or a region reaching beyond the complete points (with no point visible the cursor can
// stand on one that holds no data) leave nothing drawn, set the cancel flag and give nothing;
// the last two after " Invalid Boundaries!  Select Region".
std::optional<Region> SelectRegion(Program& p);
