#pragma once
// The beep and the tick delay, shared by QL785 and the configuration program.

#include "gfx/gfx.h"

void Beep(Host& host);

// Waits the given number of seconds, measured in clock ticks of 0.0549 s.
void Delay(Gfx& g, float seconds);
// The number of tick changes Delay waits past: the integer part of seconds / 0.0549.
int DelayTicks(float seconds);
