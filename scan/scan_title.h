#pragma once
// The window's title: how the scan is getting on, with the time left estimated from the pace
// measured in this scan on the program's tick clock.

#include <cstdint>
#include <optional>
#include <string>

#include "frame/state/program.h"

// How often the main loop looks at the title: every 5 ticks, under four times a second.
constexpr uint32_t kTitleLookTicks = 5;

// The title for a scan in the state `scan`, `pointsPerTick` being the pace measured so far
// (none while too little has been measured to tell):
//   "QL785" while no scan runs;
//   "QL785 - scan 2 of 5, point 740 of 2000, about 1 min 10 s left" while one runs;
//   "QL785 - scan 2 of 5, point 740 of 2000, paused" while it is paused.
std::string TitleText(const ScanState& scan, std::optional<double> pointsPerTick);

// "about 1 min 10 s left": under a minute to 5 s, under an hour to 10 s, else to the minute.
std::string TimeLeftText(double seconds);

// Brings the pace up to date with the scan at tick `now`: running time adds to it, a pause
// holds it, and a scan that is not running clears it for the next.
void ObservePace(ScanPace& pace, const ScanState& scan, uint32_t now);

// The pace measured, once it spans a second of running and at least one point.
std::optional<double> PointsPerTick(const ScanPace& pace);

// One pass of the main loop: every kTitleLookTicks the pace is measured and a title that
// changed is handed to the host.
void UpdateWindowTitle(Program& p);
