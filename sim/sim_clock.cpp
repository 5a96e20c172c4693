/*
 * Truncates the elapsed steady-clock time to whole microseconds, so the count never runs
 * backwards.
 */
#include "sim/sim_clock.h"

int64_t SteadySimClock::NowMicros() const {
    auto elapsed = std::chrono::steady_clock::now() - start_;
    return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
}
