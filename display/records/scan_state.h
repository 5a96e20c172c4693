#pragma once
// One acquisition: the scan progress and display description (ScanState, stored in data files as
// its 134-byte encoding), the counter totals (ScanData) and the plotted values (TraceValues).
// Arrays of points are indexed from 1; entry 0 is unused.

#include <array>
#include <cstdint>
#include <span>

constexpr int kMaxPoints = 2000;
constexpr size_t kScanStateSize = 134;

struct ScanState {
    int16_t currentPoint = 1;
    int16_t pointsPerScan = 0;
    bool scanRunning = false;
    std::array<int16_t, 3> axisChannel{2, 3, 1};  // axes 1, 2, 3 (index 0..2)
    int16_t currentScan = 1;
    int16_t firstVisible = 1;
    int16_t lastVisible = 0;
    int16_t scansRequested = 1;
    std::array<float, 3> axisMin{0, 0, 0};
    float spareMin = 0;  // stored, never used
    std::array<float, 3> axisSpan{2000, 2000, 2000};
    float spareSpan = 2000;  // stored, never used
    bool scanPaused = false;
    std::array<float, 3> scanDiscLevel{};  // A, B, T
    std::array<float, 3> scanDiscStep{};
    std::array<float, 2> scanGateDelay{};  // A, B
    std::array<float, 2> scanGateSpare{};  // stored, never used
    std::array<float, 2> scanGateStep{};
    std::array<float, 2> scanPortLevel{};  // ports 1, 2
    std::array<float, 2> scanPortStep{};
    bool calibrationSet = false;
    int16_t nextCalPoint = 0;
    std::array<int16_t, 2> calPoint{};
    std::array<float, 2> calValue{};

    bool operator==(const ScanState&) const = default;
};

std::array<uint8_t, kScanStateSize> EncodeScanState(const ScanState& s);
ScanState DecodeScanState(std::span<const uint8_t, kScanStateSize> bytes);

struct ScanData {
    std::array<int32_t, kMaxPoints + 1> countsA{};
    std::array<int32_t, kMaxPoints + 1> countsB{};
};

struct TraceValues {
    // values[axis][point], axis 1 left, 2 right, 3 x; row 0 unused.
    std::array<std::array<float, kMaxPoints + 1>, 4> values{};
};
