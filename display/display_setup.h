#pragma once
// The Display setup: which channel the left axis, the right axis and the x axis show.

#include "frame/state/program.h"

// Until Esc: a function key picks an axis, a list over the channel names picks its channel, and
// the axis is recomputed and rescaled for it.
void DisplaySetup(Program& p);

// The highest channel number the axis offers: the vertical axes cannot show "Cal".
int LastChannelOf(int axis);

// What choosing a channel for an axis does: the axis shows it, recomputed, and is rescaled for
// it; a fit made on its data is switched off. "Cal" wants both calibration points, which the
// caller has made sure of.
void ShowChannel(Program& p, int axis, int channel);

// The axis prompts of the display menus: waits for Esc (0) or F1, F2, F3 (axis 1, 2, 3) and
// ignores every other key.
int ReadAxisKey(Program& p);
