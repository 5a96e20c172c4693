#pragma once
// Pop-up boxes that zoom out of their origin over a saved screen area.

#include "frame/screen/screen.h"
#include "frame/state/program.h"

GfxRect BoxRect(int x, int y, int widthChars, int rows);
GfxRect KeyLabelRect(Program& p, int key);  // also becomes the current highlight rectangle
GfxRect ItemRect(const GfxRect& box, int index);

void SaveArea(Program& p, const GfxRect& r);
void RestoreArea(Program& p, const GfxRect& r);

void OpenBox(Program& p, const GfxRect& origin, const GfxRect& box);
void CloseBox(Program& p, const GfxRect& box, const GfxRect& origin);
void OpenBoxFromKey(Program& p, int key, const GfxRect& box);
void CloseBoxToKey(Program& p, int key, const GfxRect& box);
void ToggleHighlight(Program& p, const GfxRect& box, int index);
