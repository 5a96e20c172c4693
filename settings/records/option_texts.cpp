/*
 * Keeps the option wording as constant tables of fixed-width slots and publishes each table as a
 * pointer with a count. The position of a text in its table is the value its setting field holds,
 * so the order of the entries is part of the meaning. OptionText turns such a value into a text
 * after a range check, and DrawOption goes through it, so both treat a stray index alike.
 */
#include "settings/records/option_texts.h"

namespace {

using Slot = char[kOptionStride];

constexpr Slot kCountModes[] = {"A,B for Preset T", "A-B for Preset T", "A+B for Preset T",
                                "A for Preset B"};
constexpr Slot kSourcesA[] = {"Source = 10 Mhz", "Source = Input 1"};
constexpr Slot kSourcesB[] = {"Source = Input 1", "Source = Input 2"};
constexpr Slot kSourcesT[] = {"Source = 10 MHz", "Source = Input 2", "Source = Trigger"};
constexpr Slot kScanEnds[] = {"At End: Stop", "At End: Start"};
constexpr Slot kAnalogSources[] = {"Source = A", "Source = B", "Source = A-B", "Source = A+B"};
constexpr Slot kAnalogRanges[] = {"Range = LOG", "987oooooo", "o876ooooo", "oo765oooo",
                                  "ooo654ooo",   "oooo543oo", "ooooo432o", "oooooo321"};
constexpr Slot kDisplayModes[] = {"Continuous", "Hold"};
constexpr Slot kSlopes[] = {"Slope = +", "Slope = -"};
constexpr Slot kLevelModes[] = {"Fixed", "Scanning"};
// The order must agree with kGateCw (0) and kGateScanning (2), on which the editing steps branch.
constexpr Slot kGateModes[] = {"CW", "Fixed", "Scanning"};

// The count comes from the array type, so a text added to a table reaches its list without a
// second edit.
template <size_t N>
constexpr OptionList ListOf(const Slot (&slots)[N]) {
    return OptionList{slots[0], static_cast<int>(N)};
}

}  // namespace

const OptionList kCountModeOptions = ListOf(kCountModes);
const OptionList kSourceAOptions = ListOf(kSourcesA);
const OptionList kSourceBOptions = ListOf(kSourcesB);
const OptionList kSourceTOptions = ListOf(kSourcesT);
const OptionList kScanEndOptions = ListOf(kScanEnds);
const OptionList kAnalogSourceOptions = ListOf(kAnalogSources);
const OptionList kAnalogRangeOptions = ListOf(kAnalogRanges);
const OptionList kDisplayModeOptions = ListOf(kDisplayModes);
const OptionList kSlopeOptions = ListOf(kSlopes);
const OptionList kLevelModeOptions = ListOf(kLevelModes);
const OptionList kGateModeOptions = ListOf(kGateModes);

const char* OptionText(const OptionList& list, int index) {
    if (index < 0 || index >= list.count) {
        return nullptr;
    }
    // Index 2 lies 40 characters into the table.
    return list.texts + static_cast<ptrdiff_t>(index) * kOptionStride;
}

void DrawOption(Gfx& g, const OptionList& list, int index) {
    if (const char* text = OptionText(list, index)) {
        GfxDrawString(g, text);
    }
}
