#include "scan/scan_title.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/tick_clock.h"

namespace {

// A pace is told only after a second of running: the first points say little.
constexpr uint32_t kLeastMeasuredTicks = 18;

constexpr double kSecondsPerTick = static_cast<double>(kMicrosecondsPerTick) / 1e6;

// Points of the whole acquisition finished: the point being collected is not.
int64_t PointsDone(const ScanState& s) {
    return int64_t{s.currentScan - 1} * s.pointsPerScan + (s.currentPoint - 1);
}

int64_t PointsInAll(const ScanState& s) {
    return int64_t{s.scansRequested} * s.pointsPerScan;
}

// The step the time left is rounded to, so that the title does not change at every look.
int64_t RoundingStep(double seconds) {
    if (seconds < 60) {
        return 5;
    }
    return seconds < 3600 ? 10 : 60;
}

}  // namespace

std::string TimeLeftText(double seconds) {
    const int64_t step = RoundingStep(seconds);
    const int64_t rounded =
        std::max<int64_t>(step, std::llround(seconds / static_cast<double>(step)) * step);
    const int64_t hours = rounded / 3600;
    const int64_t minutes = rounded % 3600 / 60;
    const int64_t rest = rounded % 60;
    std::string text = "about";
    for (const auto& [amount, unit] : {std::pair{hours, " h"}, {minutes, " min"}, {rest, " s"}}) {
        if (amount > 0) {
            text.append(" ").append(std::to_string(amount)).append(unit);
        }
    }
    return text + " left";
}

std::string TitleText(const ScanState& scan, std::optional<double> pointsPerTick) {
    if (!scan.scanRunning) {
        return kIdleTitle;
    }
    std::string text = std::string(kIdleTitle) + " - scan " + std::to_string(scan.currentScan) +
                       " of " + std::to_string(scan.scansRequested) + ", point " +
                       std::to_string(scan.currentPoint) + " of " +
                       std::to_string(scan.pointsPerScan);
    if (scan.scanPaused) {
        return text + ", paused";
    }
    if (pointsPerTick && *pointsPerTick > 0) {
        const auto left = static_cast<double>(PointsInAll(scan) - PointsDone(scan));
        text += ", " + TimeLeftText(left / *pointsPerTick * kSecondsPerTick);
    }
    return text;
}

void ObservePace(ScanPace& pace, const ScanState& scan, uint32_t now) {
    const auto done = static_cast<int32_t>(PointsDone(scan));
    // A scan that ended, or one started anew since the last look, is measured from scratch.
    if (!scan.scanRunning || done < pace.lastDone) {
        pace = ScanPace{};
    }
    if (!scan.scanRunning) {
        return;
    }
    if (scan.scanPaused) {
        pace.running = false;
        return;
    }
    if (pace.running) {
        pace.ticks += now - pace.lastTick;
        pace.points += done - pace.lastDone;
    }
    pace.running = true;
    pace.lastTick = now;
    pace.lastDone = done;
}

std::optional<double> PointsPerTick(const ScanPace& pace) {
    if (pace.ticks < kLeastMeasuredTicks || pace.points <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(pace.points) / pace.ticks;
}

void UpdateWindowTitle(Program& p) {
    const uint32_t now = p.host.Ticks();
    if (now < p.title.nextLook) {
        return;
    }
    p.title.nextLook = now + kTitleLookTicks;
    ObservePace(p.title.pace, p.scan, now);
    std::string title = TitleText(p.scan, PointsPerTick(p.title.pace));
    if (title != p.title.shown) {
        p.host.ShowWindowTitle(title);
        p.title.shown = std::move(title);
    }
}
