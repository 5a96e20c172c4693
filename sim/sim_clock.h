#pragma once
// The simulated counter's sense of time: microseconds on a monotonic clock. The counter has no
// thread; it looks at this clock whenever it is fed or asked, so a manual clock lets tests walk
// through a scan without waiting.

#include <chrono>
#include <cstdint>
#include <functional>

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

// The clock of a program that runs the counter inside itself, given as a function that reads it
// in microseconds, so that the counter keeps the program's time (virtual or real).
class FunctionSimClock : public SimClock {
  public:
    explicit FunctionSimClock(std::function<int64_t()> nowMicros)
        : nowMicros_(std::move(nowMicros)) {}
    int64_t NowMicros() const override { return nowMicros_(); }

  private:
    std::function<int64_t()> nowMicros_;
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
