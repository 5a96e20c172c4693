#pragma once
// Error bars: with them switched on, a vertical line from y - sd to y + sd through every complete
// point of each vertical axis' trace that holds counts, in the axis' colour, drawn over the
// traces after each redraw.

#include <optional>

#include "display/records/count_mix.h"
#include "frame/state/program.h"

// The mix of counts an axis' trace holds, if any: trace processing keeps track of it, and the
// program's start passes it in.
using TraceMixOf = std::optional<CountMix> (*)(const Program& p, int axis);

void DrawErrorBars(Program& p, TraceMixOf mixOf);

// E on either menu page: the bars hidden, then of the counting deviation, then (with two or more
// passes) of the deviation measured from the passes' scatter; the traces redrawn.
void ToggleErrorBars(Program& p);
