/*
 * Builds value lines out of strings drawn one after another at the graphics pen, so the order of
 * the calls is the layout. DrawLevelPart and DrawGatePart combine the smaller helpers and store
 * each pen position DrawLabelledNumber returns in the caller's columns. Entries for numbers that
 * are not drawn keep their old contents.
 */
#include "settings/value_parts.h"

#include <string>

#include "base/number_text.h"
#include "settings/records/option_texts.h"

void Gap(Program& p, int pixels) {
    GfxMoveBy(p.gfx, pixels, 0);
}

int16_t DrawLabelledNumber(Program& p, const char* label, float value, const char* format) {
    GfxDrawString(p.gfx, label);
    const int16_t column = GfxGetPenX(p.gfx);
    GfxDrawString(p.gfx, FormatNumber(format, value).c_str());
    return column;
}

void DrawModeText(Program& p, const char* text, bool scanning) {
    if (text == nullptr) {
        return;
    }
    GfxSetTextMode(p.gfx, scanning ? kModeInvert : kModeReplace);
    GfxDrawString(p.gfx, text);
    // Puts replace mode back, or the labels and numbers that follow a scanning mode would be
    // inverted too.
    GfxSetTextMode(p.gfx, kModeReplace);
}

void DrawLevelPart(Program& p, EntryColumns& columns, int16_t mode, float level, float step) {
    const bool scanning = mode == kLevelScanning;
    DrawModeText(p, OptionText(kLevelModeOptions, mode), scanning);
    Gap(p, 20);
    columns[0] = DrawLabelledNumber(p, "Level= ", level, kLevelFormat);
    Gap(p, 20);
    if (scanning) {
        columns[1] = DrawLabelledNumber(p, "Inc = ", step, kLevelFormat);
    }
}

void DrawGatePart(Program& p, EntryColumns& columns, int gate) {
    const InstrumentSettings& s = p.settings;
    const auto g = static_cast<size_t>(gate);
    const int16_t mode = s.gateMode[g];
    const bool scanning = mode == kGateScanning;
    GfxDrawString(p.gfx, "Mode = ");
    DrawModeText(p, OptionText(kGateModeOptions, mode), scanning);
    // CW leaves before a column is written; a fixed gate fills columns 0 and 1, a scanning one
    // column 2 as well.
    if (mode == kGateCw) {
        return;
    }
    Gap(p, 10);
    if (scanning) {
        GfxDrawString(p.gfx, "Initial ");
    }
    columns[0] = DrawLabelledNumber(p, "Delay= ", s.gateDelay[g], kShortFormat);
    Gap(p, 8);
    columns[1] = DrawLabelledNumber(p, "Width= ", s.gateWidth[g], kShortFormat);
    if (scanning) {
        Gap(p, 8);
        columns[2] = DrawLabelledNumber(p, "Inc= ", s.gateDelayStep[g], kShortFormat);
    }
}
