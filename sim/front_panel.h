#pragma once
// A user at the counter: random front-panel changes, as set commands for
// SimulatedCounter::FrontPanelChange. Only settings that leave a running scan's timing and counts
// alone are touched (display mode, D/A source and range, trigger slope), so a scan can be watched
// while the program notices the changes.

#include <random>
#include <string>

std::string RandomFrontPanelCommand(std::mt19937_64& random);
