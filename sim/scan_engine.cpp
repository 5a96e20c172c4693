/*
 * Simulates a scan as a chain of deadlines. Start sets the first one, AdvanceTo draws counts for
 * the points whose deadline has passed and sets the next, and Count reads the results. Times are
 * microseconds passed in by the caller, so nothing happens between calls. Callers should advance
 * to `now` before holding, as Hold does not finish a point already due.
 */
#include "sim/scan_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Counts are signed 32-bit and must fit a 10-character field: the most negative is -999999999.
constexpr long long kMinCount = -999'999'999;
constexpr long long kMaxCount = std::numeric_limits<int32_t>::max();
// Start, Hold and BeginPoint test for this mark before doing arithmetic, since adding a time to it
// would overflow.
constexpr int64_t kNeverMicros = std::numeric_limits<int64_t>::max();

int32_t ToCount(long long value) {
    return static_cast<int32_t>(std::clamp(value, kMinCount, kMaxCount));
}

// Even the shortest point takes a microsecond of the counter's time.
int64_t PointMicros(const PointCounting& counting) {
    double seconds = counting.dwellSeconds + counting.countingSeconds;
    // 1e12 s is 1e18 us, which still fits in 64 bits; longer, infinite or NaN lengths count as
    // endless.
    if (!std::isfinite(seconds) || seconds > 1e12) {
        return kNeverMicros;
    }
    // With a length of 0, AdvanceTo would loop without end on a scan that restarts.
    return std::max<int64_t>(1, std::llround(seconds * 1e6));
}

enum CountMode { kAB = 0, kAMinusB = 1, kAPlusB = 2 };

}  // namespace

void ScanEngine::Start(int64_t now) {
    switch (phase_) {
        case Phase::Held:
            phase_ = Phase::Counting;
            pointDue_ = heldRemaining_ == kNeverMicros ? kNeverMicros : now + heldRemaining_;
            break;
        case Phase::Finished:
            Clear();
            [[fallthrough]];
        case Phase::Stopped:
            phase_ = Phase::Counting;
            // The number of points is fixed here; a later change of NP waits for the next fresh
            // start.
            points_.assign(settings_.IntValue("NP"), std::nullopt);
            scanStart_ = now;
            BeginPoint(now);
            break;
        case Phase::Counting:
            break;
    }
}

void ScanEngine::Hold(int64_t now) {
    if (phase_ == Phase::Counting) {
        phase_ = Phase::Held;
        heldRemaining_ = pointDue_ == kNeverMicros ? kNeverMicros : pointDue_ - now;
    }
}

void ScanEngine::Clear() {
    phase_ = Phase::Stopped;
    currentPoint_ = 1;
    points_.clear();
}

void ScanEngine::AdvanceTo(int64_t now) {
    while (phase_ == Phase::Counting && pointDue_ <= now) {
        int64_t finishedAt = pointDue_;
        FinishPoint();
        if (currentPoint_ < static_cast<int>(points_.size())) {
            ++currentPoint_;
            // Starting from the deadline, not `now`, keeps late calls from stretching the scan:
            // with 1000 us points and the first due at 1000, a call at 3500 finishes three and
            // leaves the next due at 4000.
            BeginPoint(finishedAt);
        } else if (settings_.IntValue("NE") == 1) {
            RestartAtEnd(now);
        } else {
            phase_ = Phase::Finished;
        }
    }
}

std::optional<int64_t> ScanEngine::NextPointDueMicros() const {
    if (phase_ != Phase::Counting || pointDue_ == kNeverMicros) {
        return std::nullopt;
    }
    return pointDue_;
}

int32_t ScanEngine::Count(CounterChannel channel, long long point) const {
    if (point < 1 || point > static_cast<long long>(points_.size()) || !points_[point - 1]) {
        return -1;
    }
    return channel == CounterChannel::A ? points_[point - 1]->a : points_[point - 1]->b;
}

void ScanEngine::BeginPoint(int64_t at) {
    counting_ = CountingAt(settings_, currentPoint_);
    int64_t length = PointMicros(counting_);
    pointDue_ = length == kNeverMicros ? kNeverMicros : at + length;
}

void ScanEngine::FinishPoint() {
    points_[currentPoint_ - 1] = DrawCounts();
}

// "At End: Start": the memory holds one scan, so the next one begins cleared. Whole scans that
// would have ended unseen before `now` are skipped rather than counted one by one.
void ScanEngine::RestartAtEnd(int64_t now) {
    int64_t scanLength = pointDue_ - scanStart_;
    int64_t begin = pointDue_;
    if (scanLength > 0 && now - begin > scanLength) {
        // For a scan from 0 to 1000 and `now` at 3500, 2500 / 1000 * 1000 = 2000 moves the start
        // to 3000, so the scans between are skipped.
        begin += (now - begin) / scanLength * scanLength;
    }
    std::fill(points_.begin(), points_.end(), std::nullopt);
    currentPoint_ = 1;
    scanStart_ = begin;
    BeginPoint(begin);
}

// Sums are formed in 64 bits and clamped afterwards: 2147483647 + 2147483647 is reported as
// 2147483647.
ScanEngine::PointCounts ScanEngine::DrawCounts() {
    long long a = Draw(counting_.meanA, counting_.exactA);
    long long b = Draw(counting_.meanB, counting_.exactB);
    switch (settings_.IntValue("CM")) {
        case kAMinusB:
            return {ToCount(a - b), ToCount(b)};
        case kAPlusB:
            return {ToCount(a + b), ToCount(b)};
        default:
            return {ToCount(a), ToCount(b)};
    }
}

long long ScanEngine::Draw(double mean, bool exact) {
    // Written this way to catch NaN as well as zero and negatives, none of which the Poisson
    // distribution accepts.
    if (!(mean > 0)) {
        return 0;
    }
    mean = std::min(mean, static_cast<double>(kMaxCount));
    if (exact) {
        return std::llround(mean);
    }
    return std::poisson_distribution<long long>(mean)(random_);
}
