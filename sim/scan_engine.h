#pragma once
// The counter's scan: it counts point after point on its own, keeps each finished point's counts
// until cleared, and holds, resumes, stops or restarts at the end as told.

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "sim/settings_store.h"
#include "sim/signal_model.h"

enum class CounterChannel { A, B };

class ScanEngine {
  public:
    ScanEngine(const SettingsStore& settings, uint64_t seed) : settings_(settings), random_(seed) {}

    // "CS": starts a scan at the current point, resumes a held one, or after a finished scan
    // starts a new one at point 1.
    void Start(int64_t now);
    // "CH": counting stops; the time left of the current point is kept.
    void Hold(int64_t now);
    // "CR": forgets all counts and returns to point 1, stopped.
    void Clear();

    // Finishes every point whose time has come by `now`.
    void AdvanceTo(int64_t now);
    std::optional<int64_t> NextPointDueMicros() const;

    // The count that "QA"/"QB" report for `point`, or -1 while it is not finished.
    int32_t Count(CounterChannel channel, long long point) const;

  private:
    struct PointCounts {
        int32_t a;  // as reported: A, A-B or A+B by the count mode
        int32_t b;
    };
    enum class Phase { Stopped, Counting, Held, Finished };

    void BeginPoint(int64_t at);
    void FinishPoint();
    void RestartAtEnd(int64_t now);
    PointCounts DrawCounts();
    long long Draw(double mean, bool exact);

    const SettingsStore& settings_;
    std::mt19937_64 random_;
    Phase phase_ = Phase::Stopped;
    int currentPoint_ = 1;
    int64_t scanStart_ = 0;
    int64_t pointDue_ = 0;
    int64_t heldRemaining_ = 0;
    PointCounting counting_;
    std::vector<std::optional<PointCounts>> points_;  // index 0 is point 1
};
