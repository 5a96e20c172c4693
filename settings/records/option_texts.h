#pragma once
// The option texts of the counter's choice settings, as the setup screens list them and the value
// lines and the summary show them. Each list is a table of fixed 20-character slots whose text
// ends at its first NUL, so a list can be handed to ListSelect as it is.

#include <cstdint>

#include "gfx/gfx.h"

constexpr int kOptionStride = 20;

struct OptionList {
    const char* texts;  // `count` slots of kOptionStride characters
    int count;
};

extern const OptionList kCountModeOptions;
extern const OptionList kSourceAOptions;
extern const OptionList kSourceBOptions;
extern const OptionList kSourceTOptions;
extern const OptionList kScanEndOptions;
extern const OptionList kAnalogSourceOptions;
extern const OptionList kAnalogRangeOptions;
extern const OptionList kDisplayModeOptions;
extern const OptionList kSlopeOptions;      // trigger and discriminators
extern const OptionList kLevelModeOptions;  // discriminators and ports: "Fixed", "Scanning"
extern const OptionList kGateModeOptions;   // "CW", "Fixed", "Scanning"

// The mode values the value lines and the editing steps decide on.
constexpr int16_t kLevelScanning = 1;
constexpr int16_t kGateCw = 0;
constexpr int16_t kGateScanning = 2;

// The text of option `index`; null when the index stands for no option of the list (a value the
// counter or a file holds that the list does not offer, such as -1 for counter B in
// demonstration mode).
const char* OptionText(const OptionList& list, int index);
// Draws option `index` at the pen; nothing for an index outside the list.
void DrawOption(Gfx& g, const OptionList& list, int index);
