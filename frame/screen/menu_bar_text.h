#pragma once
// The texts of the two menu pages and the scan-state label of F1.

#include <array>

#include "display/records/scan_state.h"

using MenuText = std::array<char, 80>;

// Page 1 as the program starts: "Scan  " after "F1:".
MenuText InitialPage1Text();

// " Scan ", " Pause" or "Resume": always six characters, so the rest of the bar stays put.
const char* ScanLabel(const ScanState& scan);

// The NUL-terminated text drawn for `page`; page 1's label is first patched in `page1Text`.
const char* MenuBarText(int page, const ScanState& scan, MenuText& page1Text);
