#pragma once
// List selection in a pop-up box.

#include <functional>

#include "frame/state/program.h"
#include "settings/boxes/boxes.h"

enum class ListDraw { Skip, Draw };
// Walks a list with Up, Down and Home; Enter picks (returns with the highlight shown), Esc sets
// the cancel flag. `current` is the entry highlighted last. Entries lie `stride` characters apart
// in `texts` and end at their first NUL. Any other key goes to `onOtherKey`, where one is given.
void ListSelect(Program& p, const GfxRect& box, const char* texts, int stride, int maxIndex,
                int& current, ListDraw draw, const std::function<void(int)>& onMove = {},
                const std::function<void(const GfxEvent&)>& onOtherKey = {});
