#pragma once
// What a streaming client receives: one JSON object a line for every completed point and for
// every event of the acquisition.

#include <string>
#include <vector>

#include "frame/state/program.h"

// The lines for an acquisition step: a point line for each point completed
// ({"scan":2,"point":17,"a":..,"b":..,"x":..,"left":..,"right":..}), and the event lines
// ({"event":"start","scans":5,"points":100}, {"event":"scan_end","scan":1,"last":false},
// {"event":"pause"}, {"event":"resume"}, {"event":"reset"}).
std::vector<std::string> StreamLines(const Program& p, AcquisitionStep step);

// {"event":"NAME"}
std::string EventLine(const std::string& name);
