#pragma once
// Clocks that count BIOS ticks for the hosts: a real one on the monotonic clock, and a virtual
// one whose time moves only when told, so that scripted runs and tests never sleep.

#include <chrono>
#include <cstdint>

// BIOS clock ticks: 65536 per 3600 s, one every 54.925 ms (18.2 per second).
constexpr int64_t kMicrosecondsPerTick = 54925;

class TickClock {
  public:
    virtual ~TickClock() = default;

    // Time since the clock started.
    virtual int64_t Microseconds() = 0;
    uint32_t Ticks() { return static_cast<uint32_t>(Microseconds() / kMicrosecondsPerTick); }

    // Returns on the next tick boundary.
    virtual void WaitForNextTick() = 0;
    // Lets `microseconds` pass.
    virtual void SleepFor(int64_t microseconds) = 0;

    int64_t MicrosecondsToNextTick() {
        int64_t now = Microseconds();
        return NextTickBoundary(now) - now;
    }

  protected:
    // The start of the tick after the one that contains `microseconds`.
    static int64_t NextTickBoundary(int64_t microseconds) {
        return (microseconds / kMicrosecondsPerTick + 1) * kMicrosecondsPerTick;
    }
};

class RealTickClock : public TickClock {
  public:
    RealTickClock() : start_(std::chrono::steady_clock::now()) {}

    int64_t Microseconds() override;
    void WaitForNextTick() override;
    void SleepFor(int64_t microseconds) override;

  private:
    std::chrono::steady_clock::time_point start_;
};

class VirtualTickClock : public TickClock {
  public:
    int64_t Microseconds() override { return now_; }
    void WaitForNextTick() override { now_ = NextTickBoundary(now_); }
    void SleepFor(int64_t microseconds) override {
        if (microseconds > 0) {
            now_ += microseconds;
        }
    }

  private:
    int64_t now_ = 0;
};
