/*
 * Passes the beep on to the host, and waits by comparing the low 16 bits of its tick counter with
 * their value at the start.
 */
#include "common/beep_delay.h"

void Beep(Host& host) {
    host.Beep();
}

int DelayTicks(float seconds) {
    return static_cast<int>(seconds / 0.0549f);
}

void Delay(Gfx& g, float seconds) {
    const int ticks = DelayTicks(seconds);
    const uint32_t start = g.host.Ticks() & 0xFFFF;
    for (;;) {
        uint32_t now = g.host.Ticks() & 0xFFFF;
        if (now < start) {
            now += 65536;  // the low word of the tick counter wrapped
        }
        // One second is 18 ticks (1 / 0.0549 = 18.2), so the wait ends at the 19th change.
        if (static_cast<int>(now - start) > ticks) {
            return;
        }
        GfxWaitForTick(g);
    }
}
