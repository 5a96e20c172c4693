/*
 * Measures time from start_ on the steady clock and waits for absolute boundaries, so after 60000
 * microseconds the next tick wait ends at 109850, not a full tick later.
 */
#include "base/tick_clock.h"

#include <thread>

int64_t RealTickClock::Microseconds() {
    auto elapsed = std::chrono::steady_clock::now() - start_;
    return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
}

void RealTickClock::WaitForNextTick() {
    std::this_thread::sleep_until(start_ +
                                  std::chrono::microseconds(NextTickBoundary(Microseconds())));
}

void RealTickClock::SleepFor(int64_t microseconds) {
    if (microseconds > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    }
}
