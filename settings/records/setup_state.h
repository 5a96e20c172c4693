#pragma once
// What the setup screens and the settings summary keep between their calls: the row highlighted
// on the setup box (shared by the three screens), where each number of the value line can be
// typed over, and when the summary last asked the counter about front-panel changes.

#include <array>
#include <cstdint>

// The numbers of a value line, from the left.
constexpr int kEntryColumns = 3;

struct SetupState {
    int16_t highlightedRow = 0;
    // The pen x just after the label of number k (index k - 1), as the value line drew it.
    std::array<int16_t, kEntryColumns> entryColumns{};
    int16_t lastSummaryPoll = 0;  // clock tick of the summary's last "SS0"
};
