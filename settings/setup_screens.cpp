/*
 * Runs the counter's setup screens: a key picks a screen, a list walks its rows, and Enter edits
 * the highlighted row. Each screen is a table that pairs a label with a show and an edit routine,
 * and ShowValueLine and EditRow look the row up there by setupScreen and row number. An edit is a
 * chain of option lists and typed numbers whose results go to the counter through the settings
 * exchange. The chain shares p.cancel, which makes later number entries do nothing after Esc, and
 * the entry columns, which the value line must have recorded before a number can be typed over it.
 */
#include "settings/setup_screens.h"

#include <span>

#include "base/keys.h"
#include "display/field/text_field.h"
#include "frame/dialogs/dialogs.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"
#include "settings/lists/list_select.h"
#include "settings/records/command_tables.h"
#include "settings/records/option_texts.h"
#include "settings/settings_exchange.h"
#include "settings/value_parts.h"

namespace {

constexpr char kScreensPrompt[] = "F1: Mode  F2: Lvls  F3: Gates";
constexpr char kExternalDwellHint[] = "    (Enter 0 for External Dwell)";

constexpr int kBoxX = 100;
constexpr int kBoxY = 56;
constexpr int kBoxWidthChars = 14;
// Option lists open this far right of and below the row they edit.
constexpr int kListOffsetX = 100;
constexpr int kListOffsetY = 30;
// EnterNumber and the EXTERNAL text put the pen back on this line, so what they write lands on the
// value line.
constexpr int kPromptBaseline = 13;

// Real command numbers of the settings that rows of several units edit (unit 0 first).
constexpr int kPresetBCommand = 1;
constexpr int kPresetTCommand = 2;
constexpr int kDwellCommand = 3;
constexpr int kTriggerLevelCommand = 4;
constexpr int kDiscStepCommand = 5;
constexpr int kDiscLevelCommand = 8;
constexpr int kPortStepCommand = 11;
constexpr int kPortLevelCommand = 13;
constexpr int kGateDelayCommand = 15;
constexpr int kGateWidthCommand = 17;
constexpr int kGateStepCommand = 19;
// Integer command numbers of the choice settings.
constexpr int kCountModeCommand = 1;
constexpr int kSourceACommand = 2;
constexpr int kAnalogSourceCommand = 7;
constexpr int kAnalogRangeCommand = 8;
constexpr int kDisplayModeCommand = 9;
constexpr int kTriggerSlopeCommand = 10;
constexpr int kDiscSlopeCommand = 11;
constexpr int kDiscModeCommand = 14;
constexpr int kPortModeCommand = 17;
// Commands for like units are consecutive, so a base plus the unit gives the command: gate B (unit
// 1) has mode command 20.
constexpr int kGateModeCommand = 19;

// The position of "A for Preset B" in the count mode list; the two must change together.
constexpr int16_t kPresetBCountMode = 3;

// Written while a value line is drawn and read by EnterNumber, so they describe the line drawn
// last.
EntryColumns& Columns(Program& p) {
    return p.setup.entryColumns;
}

// ---- Value lines ----

void ShowCountMode(Program& p, int) {
    DrawOption(p.gfx, kCountModeOptions, p.settings.countMode);
}

// The unnamed parameter is the row's unit, of no use here but needed to fit RowAction.
void ShowSourceA(Program& p, int) {
    DrawOption(p.gfx, kSourceAOptions, p.settings.sourceA);
}

void ShowSourceB(Program& p, int) {
    DrawOption(p.gfx, kSourceBOptions, p.settings.sourceB);
    Gap(p, 20);
    Columns(p)[0] = DrawLabelledNumber(p, "B Set = ", p.settings.presetB, kPresetFormat);
}

void ShowSourceT(Program& p, int) {
    DrawOption(p.gfx, kSourceTOptions, p.settings.sourceT);
    // The number is drawn even when the stored index matches no option and DrawOption leaves its
    // part blank.
    Gap(p, 20);
    Columns(p)[0] = DrawLabelledNumber(p, "T Set = ", p.settings.presetT, kPresetFormat);
}

void ShowScanPoints(Program& p, int) {
    Columns(p)[0] = DrawLabelledNumber(p, "N Periods = ", p.settings.scanPointsReal, kPointsFormat);
}

// A dwell time of exactly 0 is the external dwell: its name covers the number.
void ShowScanEnd(Program& p, int) {
    DrawOption(p.gfx, kScanEndOptions, p.settings.scanEndAction);
    Gap(p, 20);
    Columns(p)[0] = DrawLabelledNumber(p, "Dwell = ", p.settings.dwellTime, kPresetFormat);
    if (p.settings.dwellTime == 0) {
        GfxMoveTo(p.gfx, Columns(p)[0], kPromptBaseline);
        GfxDrawString(p.gfx, "EXTERNAL");
    }
}

void ShowAnalog(Program& p, int) {
    DrawOption(p.gfx, kAnalogSourceOptions, p.settings.analogSource);
    Gap(p, 20);
    DrawOption(p.gfx, kAnalogRangeOptions, p.settings.analogRange);
}

void ShowDisplay(Program& p, int) {
    GfxDrawString(p.gfx, "Display Mode = ");
    DrawOption(p.gfx, kDisplayModeOptions, p.settings.displayMode);
}

void ShowTrigger(Program& p, int) {
    DrawOption(p.gfx, kSlopeOptions, p.settings.triggerSlope);
    Gap(p, 20);
    Columns(p)[0] = DrawLabelledNumber(p, "Level = ", p.settings.triggerLevel, kShortFormat);
}

void ShowDisc(Program& p, int disc) {
    const InstrumentSettings& s = p.settings;
    const auto d = static_cast<size_t>(disc);
    DrawOption(p.gfx, kSlopeOptions, s.discSlope[d]);
    Gap(p, 20);
    // The columns go along because EditDisc types the level as number 1 and the step as number 2.
    DrawLevelPart(p, Columns(p), s.discMode[d], s.discLevel[d], s.discStep[d]);
}

void ShowPort(Program& p, int port) {
    const InstrumentSettings& s = p.settings;
    const auto i = static_cast<size_t>(port);
    DrawLevelPart(p, Columns(p), s.portMode[i], s.portLevel[i], s.portStep[i]);
}

void ShowGate(Program& p, int gate) {
    DrawGatePart(p, Columns(p), gate);
}

// ---- Editing steps ----

void ShowEditedRow(Program& p) {
    ShowValueLine(p, p.settings.setupRow);
}

// What the box says when a running or paused acquisition refuses the change.
const char* HeldText(HeldSetting held) {
    return held == HeldSetting::ScanPoints
               ? " Scan Pts stay as they are until the scan ends or is reset "
               : " Scan End stays as it is until the scan ends or is reset ";
}

// One option list of the row: it opens beside the row's highlight and closes back into it, so a
// second list of the row opens at the same place. Enter sends the choice and shows the new value
// line; Esc (the cancel flag) leaves the field as it was.
void ChooseOption(Program& p, int command, const OptionList& options, int widthChars) {
    p.cancel = false;
    const GfxRect row = p.boxes.highlight;
    // The list works on a copy, so the setting stays untouched until ChooseSetting accepts the
    // index.
    int choice = IntegerCommandAt(command).field(p.settings);
    // The box gets one line per option: the three T sources give three lines, with 2 as the last
    // index.
    const GfxRect box =
        BoxRect(row.x0 + kListOffsetX, row.y0 + kListOffsetY, widthChars, options.count);
    OpenBox(p, row, box);
    ListSelect(p, box, options.texts, kOptionStride, options.count - 1, choice, ListDraw::Draw);
    CloseBox(p, box, row);
    p.boxes.highlight = row;
    if (p.cancel) {
        return;
    }
    // The list index is passed as it is; ChooseSetting does the shift to the wire code for sources
    // B and T.
    if (const auto held = ChooseSetting(p, command, static_cast<int16_t>(choice))) {
        MessageBox(p, HeldText(*held));
    }
    // Drawn after a refusal too, where it shows the value that was kept.
    ShowEditedRow(p);
}

// The second option list of a row is told apart by the list selector while it is open.
void ChooseSecondOption(Program& p, int command, const OptionList& options, int widthChars) {
    p.settings.listSelector = 2;
    ChooseOption(p, command, options, widthChars);
    p.settings.listSelector = 1;
}

// Number k of the row typed over its entry column, after a beep. A number read is stored by
// `store`; Esc sets the cancel flag. The value line is drawn again in either case.
template <typename Store>
void EnterNumber(Program& p, int k, float current, Store store) {
    // This check lets the edit routines call one entry after another without testing for Esc: once
    // a list or a number is cancelled, the remaining numbers are skipped and nothing is sent for
    // them.
    if (p.cancel) {
        return;
    }
    Beep(p.host);
    // k counts from 1 to kEntryColumns, so number 1 uses column 0.
    GfxMoveTo(p.gfx, Columns(p)[static_cast<size_t>(k - 1)], kPromptBaseline);
    float value = current;
    // Any other status drops the typed value, and nothing reaches the counter.
    if (NumberField(p, value) == NumberStatus::NumberRead) {
        store(value);
    }
    // The next number of the row depends on this redraw, since a value of another width can move
    // the columns to its right.
    ShowEditedRow(p);
}

// A real setting typed as number k and sent with real command `command`.
void EnterReal(Program& p, int k, int command) {
    float& field = RealCommandAt(command).field(p.settings);
    EnterNumber(p, k, field, [&](float value) {
        // The field is set first because SetRealSetting sends what the field holds, then replaces
        // it with the counter's answer; the redraw that follows therefore shows the confirmed
        // value.
        field = value;
        SetRealSetting(p, command);
    });
}

void EditCountMode(Program& p, int) {
    ChooseOption(p, kCountModeCommand, kCountModeOptions, 17);
}

void EditSourceA(Program& p, int) {
    ChooseOption(p, kSourceACommand, kSourceAOptions, 18);
}

// The B preset ends a point only in count mode 3, so only then is it asked for.
void EditSourceB(Program& p, int) {
    // After Esc in this list the preset is not asked for, as EnterNumber finds the cancel flag
    // set.
    ChooseOption(p, kSourceBCommand, kSourceBOptions, 18);
    if (p.settings.countMode == kPresetBCountMode) {
        EnterReal(p, 1, kPresetBCommand);
    }
}

void EditSourceT(Program& p, int) {
    ChooseOption(p, kSourceTCommand, kSourceTOptions, 18);
    EnterReal(p, 1, kPresetTCommand);
}

void EditScanPoints(Program& p, int) {
    // With no option list in this row, the edit itself must draw the line, which records the entry
    // column, and clear the cancel flag, which could still be set from an earlier step.
    ShowEditedRow(p);
    p.cancel = false;
    EnterNumber(p, 1, p.settings.scanPointsReal, [&](float value) {
        // Scan points are an integer setting with a real copy for display, so EnterReal does not
        // fit. A typed 100.4 is sent as 100, and the copy then follows the counter's answer.
        if (const auto held = SetScanPoints(p, value)) {
            MessageBox(p, HeldText(*held));
        }
    });
}

void EditScanEnd(Program& p, int) {
    ChooseOption(p, kScanEndCommand, kScanEndOptions, 17);
    // Without this return the hint below would be drawn although no entry follows.
    if (p.cancel) {
        return;
    }
    if (p.settings.dwellTime != 0) {
        // The hint goes in at the pen, behind the value line; the redraw that ends the dwell entry
        // clears it again.
        GfxDrawString(p.gfx, kExternalDwellHint);
    }
    EnterReal(p, 1, kDwellCommand);
}

void EditAnalog(Program& p, int) {
    ChooseOption(p, kAnalogSourceCommand, kAnalogSourceOptions, 16);
    // Esc must be tested here because the next list clears the cancel flag when it starts, and
    // would open regardless.
    if (p.cancel) {
        return;
    }
    ChooseSecondOption(p, kAnalogRangeCommand, kAnalogRangeOptions, 16);
}

void EditDisplay(Program& p, int) {
    ChooseOption(p, kDisplayModeCommand, kDisplayModeOptions, 16);
}

void EditTrigger(Program& p, int) {
    ChooseOption(p, kTriggerSlopeCommand, kSlopeOptions, 14);
    EnterReal(p, 1, kTriggerLevelCommand);
}

// Disc T (unit 2) uses integer commands 13 and 16 for slope and mode, then real commands 10 and 7
// for level and step. The step is asked for only when the level is scanning.
void EditDisc(Program& p, int disc) {
    ChooseOption(p, kDiscSlopeCommand + disc, kSlopeOptions, 14);
    if (p.cancel) {
        return;
    }
    ChooseSecondOption(p, kDiscModeCommand + disc, kLevelModeOptions, 10);
    EnterReal(p, 1, kDiscLevelCommand + disc);
    if (p.settings.discMode[static_cast<size_t>(disc)] == kLevelScanning) {
        EnterReal(p, 2, kDiscStepCommand + disc);
    }
}

void EditPort(Program& p, int port) {
    // A port's only list is its level mode, opened with selector 2 just as a discriminator's level
    // mode is.
    ChooseSecondOption(p, kPortModeCommand + port, kLevelModeOptions, 10);
    EnterReal(p, 1, kPortLevelCommand + port);
    if (p.settings.portMode[static_cast<size_t>(port)] == kLevelScanning) {
        EnterReal(p, 2, kPortStepCommand + port);
    }
}

void EditGate(Program& p, int gate) {
    ChooseOption(p, kGateModeCommand + gate, kGateModeOptions, 11);
    // Read after the list has closed, so the numbers asked for follow the mode the counter
    // confirmed. After Esc it is the old mode, and the cancel flag skips the entries.
    const int16_t mode = p.settings.gateMode[static_cast<size_t>(gate)];
    if (mode == kGateCw) {
        return;
    }
    EnterReal(p, 1, kGateDelayCommand + gate);
    EnterReal(p, 2, kGateWidthCommand + gate);
    if (mode == kGateScanning) {
        EnterReal(p, 3, kGateStepCommand + gate);
    }
}

// ---- Screens ----

using Slot = char[kOptionStride];
using RowAction = void (*)(Program&, int unit);

// Both routines get the same unit, so one pair can serve several rows, as ShowDisc and EditDisc do
// for three discriminators.
struct SetupRow {
    RowAction show;
    RowAction edit;
    int unit;  // the discriminator, port or gate of the row
};

// A view of two parallel static tables, cheap to return by value; label i belongs to row i.
struct Screen {
    const Slot* labels;
    std::span<const SetupRow> rows;
};

constexpr Slot kModeLabels[] = {"Count Mode", "Counter A", "Counter B", "T Counter",
                                "Scan Pts",   "Scan End",  "D/A",       "Display"};
constexpr SetupRow kModeRows[] = {
    {ShowCountMode, EditCountMode, 0},   {ShowSourceA, EditSourceA, 0},
    {ShowSourceB, EditSourceB, 0},       {ShowSourceT, EditSourceT, 0},
    {ShowScanPoints, EditScanPoints, 0}, {ShowScanEnd, EditScanEnd, 0},
    {ShowAnalog, EditAnalog, 0},         {ShowDisplay, EditDisplay, 0},
};

constexpr Slot kLevelLabels[] = {"Trigger", "Disc A", "Disc B", "Disc T", "Port 1", "Port 2"};
constexpr SetupRow kLevelRows[] = {
    {ShowTrigger, EditTrigger, 0}, {ShowDisc, EditDisc, kDiscA}, {ShowDisc, EditDisc, kDiscB},
    {ShowDisc, EditDisc, kDiscT},  {ShowPort, EditPort, 0},      {ShowPort, EditPort, 1},
};

constexpr Slot kGateLabels[] = {"A Gate", "B Gate"};
constexpr SetupRow kGateRows[] = {{ShowGate, EditGate, kGateA}, {ShowGate, EditGate, kGateB}};

// The list length is taken from the rows while the texts come from the labels, so unequal tables
// would make the list run past the labels or hide some. Matching order is not checked and has to
// be kept by hand.
static_assert(std::size(kModeLabels) == std::size(kModeRows));
static_assert(std::size(kLevelLabels) == std::size(kLevelRows));
static_assert(std::size(kGateLabels) == std::size(kGateRows));

// Screens 1 to 3; any other number is the Mode screen's.
Screen ScreenOf(int screen) {
    switch (screen) {
        case kLevelsScreen:
            return {kLevelLabels, kLevelRows};
        case kGatesScreen:
            return {kGateLabels, kGateRows};
        default:
            return {kModeLabels, kModeRows};
    }
}

// A row outside the screen (a file can hold any number) shows and edits nothing.
const SetupRow* RowOf(int screen, int row) {
    const Screen s = ScreenOf(screen);
    if (row < 0 || row >= static_cast<int>(s.rows.size())) {
        return nullptr;
    }
    // The address outlives the local Screen, since its span points into a static table.
    return &s.rows[static_cast<size_t>(row)];
}

enum class Choice { Screen, Back, Other };

// Screen numbers double as function key numbers, so F2 yields screen 2. `screen` is written only
// when the result is Choice::Screen.
Choice ReadScreenKey(Program& p, int& screen) {
    GfxEvent key;
    ReadKey(p, kWait, key);
    if (key.scanCode == kScanEsc) {
        return Choice::Back;
    }
    for (int n = kModeScreen; n <= kGatesScreen; ++n) {
        if (key.scanCode == FunctionKeyScan(n)) {
            screen = n;
            return Choice::Screen;
        }
    }
    return Choice::Other;
}

}  // namespace

// Takes the row as an argument because the highlight moves over rows before Enter makes one the
// setupRow. The line is cleared first, so a row the screen lacks leaves it empty.
void ShowValueLine(Program& p, int row) {
    ClearPromptLine(p);
    if (const SetupRow* r = RowOf(p.settings.setupScreen, row)) {
        r->show(p, r->unit);
    }
}

// Works on setupScreen and setupRow, which the caller must have set. The selector starts at 1 for
// the row's first list.
void EditRow(Program& p) {
    const InstrumentSettings& s = p.settings;
    if (const SetupRow* r = RowOf(s.setupScreen, s.setupRow)) {
        p.settings.listSelector = 1;
        r->edit(p, r->unit);
    }
}

void SetupScreen(Program& p, int screen) {
    // Set before the list runs, because ShowValueLine finds its rows through it on each move.
    p.settings.setupScreen = static_cast<int16_t>(screen);
    const Screen s = ScreenOf(screen);
    const int rows = static_cast<int>(s.rows.size());
    const GfxRect box = BoxRect(kBoxX, kBoxY, kBoxWidthChars, rows);
    OpenBoxFromKey(p, screen, box);
    ListDraw draw = ListDraw::Draw;
    for (;;) {
        int row = p.setup.highlightedRow;
        ListSelect(p, box, s.labels[0], kOptionStride, rows - 1, row, draw,
                   [&p](int moved) { ShowValueLine(p, moved); });
        // Stored on Esc as well, so the next screen opened starts from this row.
        p.setup.highlightedRow = static_cast<int16_t>(row);
        // Tested before EditRow, whose steps use the same flag for their own Esc.
        if (p.cancel) {
            CloseBoxToKey(p, screen, box);
            return;
        }
        // Must precede EditRow, which looks the row up here, as does each redraw during the edit.
        p.settings.setupRow = static_cast<int16_t>(row);
        EditRow(p);
        // The box stays open through the edit, so the next round goes on with the labels already
        // there.
        draw = ListDraw::Skip;
    }
}

void SetupScreensMenu(Program& p) {
    for (;;) {
        // Drawn anew on each pass, since a screen uses the same line for its values.
        ClearPromptLine(p);
        GfxDrawString(p.gfx, kScreensPrompt);
        int screen = 0;
        switch (ReadScreenKey(p, screen)) {
            case Choice::Back:
                return;
            case Choice::Screen:
                SetupScreen(p, screen);
                break;
            case Choice::Other:
                break;
        }
    }
}
