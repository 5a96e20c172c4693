#pragma once
// The simulated counter's sense of time: microseconds on a monotonic clock. The counter has no
// thread; it looks at this clock whenever it is fed or asked, so a manual clock lets tests walk
// through a scan without waiting.

#include <chrono>
#include <cstdint>

class SimClock {
  public:
    virtual ~SimClock() = default;
    virtual int64_t NowMicros() const = 0;
};

// Microseconds since construction, on std::chrono::steady_clock.
class SteadySimClock : public SimClock {
  public:
    SteadySimClock() : start_(std::chrono::steady_clock::now()) {}
    int64_t NowMicros() const override;

  private:
    std::chrono::steady_clock::time_point start_;
};

// Time moves only when a test says so.
class ManualSimClock : public SimClock {
  public:
    int64_t NowMicros() const override { return now_; }
    void AdvanceMicros(int64_t micros) { now_ += micros; }
    void AdvanceSeconds(double seconds) { now_ += static_cast<int64_t>(seconds * 1e6 + 0.5); }

  private:
    int64_t now_ = 0;
};
