#pragma once
// Pop-up boxes that zoom out of their origin over a saved screen area, and list selection in them.

#include <functional>

#include "frame/program.h"

GfxRect BoxRect(int x, int y, int widthChars, int rows);
GfxRect KeyLabelRect(Program& p, int key);  // also becomes the current highlight rectangle
GfxRect ItemRect(const GfxRect& box, int index);

void SaveArea(Program& p, const GfxRect& r);
void RestoreArea(Program& p, const GfxRect& r);

void OpenBox(Program& p, const GfxRect& origin, const GfxRect& box);
void CloseBox(Program& p, const GfxRect& box, const GfxRect& origin);
void OpenBoxFromKey(Program& p, int key, const GfxRect& box);
void CloseBoxToKey(Program& p, int key, const GfxRect& box);
void DrawBox(Program& p, const GfxRect& box);
void ToggleHighlight(Program& p, const GfxRect& box, int index);

enum class ListDraw { Skip, Draw };
// Walks a list with Up, Down and Home; Enter picks (returns with the highlight shown), Esc sets
// the cancel flag. `current` is the entry highlighted last. Entries lie `stride` characters apart
// in `texts` and end at their first NUL.
void ListSelect(Program& p, const GfxRect& box, const char* texts, int stride, int maxIndex,
                int& current, ListDraw draw, const std::function<void(int)>& onMove = {});
