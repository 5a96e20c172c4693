/*
 * Asks the configuration questions on a graphics screen and writes the answers to the
 * configuration file. RunDialogue takes the steps in a fixed order: title, explanation, choice of
 * link, the questions that link needs, choice of data drive, writing. The steps share one
 * Dialogue, whose LinkConfig fills up on the way. A step that gives up does so by a thrown End,
 * which RunDialogue catches so that the graphics are closed before its caller gets the result.
 */
#include "config/ql5con/dialogue.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "base/keys.h"
#include "common/beep_delay.h"
#include "common/text_field.h"
#include "config/config_file.h"
#include "config/ql5con/drawing.h"
#include "config/ql5con/sketch.h"

namespace ql5con {

namespace {

constexpr GfxRect kLayoutSpace{0, 0, 719, 347};
constexpr GfxRect kTitleBox{200, 80, 520, 200};
constexpr GfxRect kDialogueBox{50, 50, 670, 150};
constexpr float kPauseSeconds = 1.0f;

constexpr std::string_view kNoticeLine1 = "(c) 2026 QL785 Developers";
constexpr std::string_view kNoticeLine2 = "Link Configuration";
// ShowTitle centres these lines on x 360 by fixed positions that suit these lengths alone: at nine
// units a character, 25 take 225 and begin at 248, 18 take 162 and begin at 279.
static_assert(kNoticeLine1.size() == 25 && kNoticeLine2.size() == 18);

constexpr char kUpDownArrow = 0x12;
constexpr char kDownArrow = 0x19;
constexpr int kLinkCount = 3;
constexpr int16_t kMarkerX = 350;
constexpr int16_t kMarkerY[kLinkCount] = {170, 235, 310};

// Must run on from 'A' without a gap: the letter shown comes from here, but the letter stored is
// worked out as 64 + choice, so 1 is 'A' and 4 is 'D'.
constexpr std::string_view kDriveLetters = "ABCD";
constexpr int kDriveY = 290;

// The National Instruments board types, which QL785 writes in 5 columns and reads as 16 bits.
constexpr int kLowestBoardType = -9999;
// A minus sign leaves four digits of the five columns, hence -9999; upwards the 16 bits run out
// first, at 32767.
constexpr int kHighestBoardType = 32767;
constexpr int kHighestAddress = 30;

struct Dialogue {
    explicit Dialogue(Gfx& g) : gfx(g) {}

    Gfx& gfx;
    bool cancel = false;  // set by Esc in a numeric field
    // Enter in an empty field leaves this as it is, so the earlier answer counts again: after a
    // computer address of 21, Enter alone gives 21 for the counter as well.
    float answer = 0;     // the answer every numeric field shares
    int choice = 1;       // the link highlighted, later the drive
    LinkConfig link;
};

// Where an address is typed: its outline, the label inside it and where "Invalid" goes.
struct AddressField {
    GfxRect outline;
    GfxPoint label;
    GfxPoint invalid;
    int lowest;
};
constexpr AddressField kComputerAddress{{500, 195, 704, 215}, {510, 210}, {640, 210}, 0};
// The lowest is 1 here, against 0 for the computer. "Invalid" goes over the start of the label,
// which AskAddress draws again on its next pass.
constexpr AddressField kCounterAddress{{50, 195, 254, 215}, {60, 210}, {60, 210}, 1};

[[noreturn]] void Leave(const char* message) {
    EndProgram(EndKind::Left, {message});
}

GfxEvent WaitForKey(Gfx& g) {
    GfxEvent key;
    GfxReadEvent(g, 1, key);
    return key;
}

// The waits that follow "Press any Key to Continue" and "Type <CR> When Ready".
void WaitToContinue(Gfx& g) {
    // Any key but Esc goes on, also where the prompt asks for Enter.
    if (WaitForKey(g).scanCode == kScanEsc) {
        Leave(kAborted);
    }
}

// The numeric field at the pen, on keys straight from the queue; it keeps what an earlier entry
// showed until typing reaches it.
NumberStatus AskNumber(Dialogue& d) {
    FieldContext field{d.gfx, d.cancel,
                       [&g = d.gfx](GfxEvent& key) { return GfxReadEvent(g, 0, key) != 0; },
                       EarlierEntry::Keep};
    return NumberField(field, d.answer);
}

// A field that Esc leaves for the end of the program.
void AskNumberOrLeave(Dialogue& d) {
    if (AskNumber(d) == NumberStatus::Cancelled) {
        Leave(kEnded);
    }
}

// The integer part of the answer when it lies within lowest..highest; compared as a real, so that
// an answer beyond 16 bits cannot wrap into the range.
std::optional<int16_t> AnswerWithin(float answer, int lowest, int highest) {
    // The fraction goes before the test: 30.9 passes as 30 and -0.5 as 0, while 65537 stays 65537
    // and is refused instead of becoming 1.
    const double whole = std::trunc(double{answer});
    if (whole < lowest || whole > highest) {
        return std::nullopt;
    }
    return static_cast<int16_t>(whole);
}

bool AnswerIs(float answer, int value) {
    return std::trunc(double{answer}) == value;
}

// Choices count from 1 and move one step at a time: of three, 0 becomes 3 and 4 becomes 1.
int WrappedChoice(int choice, int count) {
    return choice < 1 ? count : choice > count ? 1 : choice;
}

void StartGraphics(Gfx& g) {
    // Tested before the graphics are started; on this way out LeaveGraphics has only the events to
    // stop.
    if (GfxDriverPresent(g) < 0) {
        EndProgram(EndKind::Failed, {" ERROR - Graphics driver not installed!"});
    }
    GfxInitGraphics(g, static_cast<int16_t>(-GfxDetectDisplay(g)));
    GfxSetDisplayPage(g, kGraphicsPage0);
    GfxRect screen;
    GfxScreenRect(g, screen);
    GfxEraseRect(g, screen);
    GfxSetLayoutRect(g, kLayoutSpace);
    GfxSetEventCapture(g, 1);
}

void LeaveGraphics(Gfx& g) {
    if (g.graphicsStarted) {
        GfxEndGraphics(g);
        GfxSetDisplayPage(g, kTextScreenPage);
    }
    GfxStopEvents(g);
}

void ShowTitle(Gfx& g) {
    PaintBox(g, kTitleBox);
    TextAt(g, 239, 110, "QL785 Configuration Program", kModeInvert);
    TextAt(g, 248, 130, kNoticeLine1, kModeInvert);
    TextAt(g, 279, 150, kNoticeLine2, kModeInvert);
    TextAt(g, 248, 180, "Press any Key to Continue", kModeInvert);
    WaitToContinue(g);
    Beep(g.host);
}

void ShowExplanation(Gfx& g) {
    GfxEraseRect(g, kLayoutSpace);
    PaintBox(g, kDialogueBox);
    TextAt(g, 185, 80, "This program creates the file QL785.CFG", kModeInvert);
    TextAt(g, 153, 100, "This file must on the same drive and directory", kModeInvert);
    TextAt(g, 167, 115, "as the QL785.EXE file before running QL785.", kModeInvert);
    TextAt(g, 248, 140, "Press Any Key to Continue", kModeInvert);
    WaitToContinue(g);
    Beep(g.host);
}

void DrawLinkScreen(Gfx& g) {
    PaintBox(g, kDialogueBox);
    TextAt(g, 108, 90, "Use   Key to Select QL530 - Computer Communications Path", kModeInvert);
    // The text leaves three blanks after "Use"; at nine units a character the middle one is at 108
    // + 4 * 9 = 144.
    GfxMoveTo(g, 144, 90);
    GfxDrawChar(g, kUpDownArrow);
    TextAt(g, 189, 105, "(Type F1 to Select Demonstration Mode)", kModeInvert);
    TextAt(g, 270, 140, "Type <CR> When Ready", kModeInvert);
    DrawLinkSketch(g);
}

// The down arrow above the highlighted link's label, or a blank over it.
enum class Marker { Shown, Hidden };
void DrawMarker(Gfx& g, int choice, Marker marker) {
    const bool shown = marker == Marker::Shown;
    GfxSetTextMode(g, shown ? kModeInvert : kModeReplace);
    GfxMoveTo(g, kMarkerX, kMarkerY[choice - 1]);
    GfxDrawChar(g, shown ? kDownArrow : ' ');
}

void ChooseLink(Dialogue& d) {
    Gfx& g = d.gfx;
    DrawLinkScreen(g);
    DrawMarker(g, d.choice, Marker::Shown);
    for (;;) {
        const GfxEvent key = WaitForKey(g);
        if (key.scanCode == kScanUp || key.scanCode == kScanDown) {
            // The marker is placed by d.choice, so the old arrow has to go before the choice
            // changes.
            DrawMarker(g, d.choice, Marker::Hidden);
            d.choice = WrappedChoice(d.choice + (key.scanCode == kScanUp ? -1 : 1), kLinkCount);
            DrawMarker(g, d.choice, Marker::Shown);
        } else if (key.scanCode == kScanEsc) {
            Leave(kEnded);
        } else if (key.charCode == kCharEnter || key.scanCode == kScanF1) {
            DrawMarker(g, d.choice, Marker::Hidden);
            // The highlighted 1, 2 or 3 is stored as it stands, being kLinkSerial1,
            // kLinkNationalInstruments or kLinkCardTms9914; F1 stores 4 whatever is highlighted.
            d.link.linkKind =
                static_cast<int16_t>(key.scanCode == kScanF1 ? int{kLinkDemonstration} : d.choice);
            break;
        }
    }
    Beep(g.host);
    KeepMiddleCard(g);
    PaintBox(g, kDialogueBox);
}

void AskSerialPort(Dialogue& d) {
    Gfx& g = d.gfx;
    RelabelMiddleCard(g, 252, 320, 249, "RS-232");
    TextAt(g, 113, 100, "Should the Program Use the COM1: (1) or COM2: (2) Port?", kModeInvert);
    TextAt(g, 240, 140, "Enter 1 or 2 => ", kModeInvert);
    // The status is dropped, so Esc does not end the program here. No number was asked before this
    // one: with nothing typed the answer is 0 and the link stays kLinkSerial1.
    AskNumber(d);
    if (AnswerIs(d.answer, 2)) {
        d.link.linkKind = kLinkSerial2;
    }
    PaintBox(g, kDialogueBox);
    TextAt(g, 270, 140, "Type <CR> When Ready", kModeInvert);
    TextAt(g, 126, 90, "Make Sure the  QL530 is Set for 19.2 Kbaud Operation", kModeInvert);
    WaitToContinue(g);
}

// The bases are 2B8, 2E1 and 280 in hexadecimal; any other board type gets 0.
int32_t BoardIoBase(int16_t boardType) {
    switch (boardType) {
        case 0:
            return 696;
        case 1:
            return 737;
        case 2:
            return 640;
        default:
            return 0;
    }
}

// A board type that the file cannot hold is refused, as QL785 would refuse the file.
void AskBoardType(Dialogue& d) {
    Gfx& g = d.gfx;
    for (;;) {
        CentredText(g, 90, "Type of National Card:", kModeInvert);
        CentredText(g, 110, "(0) PC2  (1) PC2A  (2) PC3", kModeInvert);
        CentredText(g, 140, "Enter 0,1,2 => ", kModeInvert);
        AskNumber(d);
        // The range is wider than the prompt: 7 is taken too, with an I/O base of 0. Esc and an
        // empty field keep the answer, which is 0 at first and so means the PC2.
        if (const auto type = AnswerWithin(d.answer, kLowestBoardType, kHighestBoardType)) {
            d.link.boardType = *type;
            d.link.boardIoBase = BoardIoBase(*type);
            break;
        }
        Beep(g.host);
        CentredText(g, 125, "Invalid", kModeInvert);
        Delay(g, kPauseSeconds);
        PaintBox(g, kDialogueBox);
    }
    PaintBox(g, kDialogueBox);
    CentredText(g, 90, "Make sure the device name entered with IBCONF", kModeInvert);
    CentredText(g, 105, "corresponding to this address is 'QL530'.", kModeInvert);
    CentredText(g, 123, "See National Instruments Manual for Details", kModeInvert);
}

int16_t AskAddress(Dialogue& d, const AddressField& field) {
    Gfx& g = d.gfx;
    for (;;) {
        GfxFrameRect(g, field.outline);
        TextAt(g, field.label.x, field.label.y, "GPIB Address = ", kModeReplace);
        AskNumberOrLeave(d);
        if (const auto address = AnswerWithin(d.answer, field.lowest, kHighestAddress)) {
            return *address;
        }
        Beep(g.host);
        TextAt(g, field.invalid.x, field.invalid.y, "Invalid", kModeReplace);
        Delay(g, kPauseSeconds);
        // One unit in from the outline, so the erasing takes the label, the number and "Invalid"
        // but not the frame: 500 to 704 becomes 501 to 703.
        GfxRect inside = field.outline;
        GfxInsetRect(inside, 1, 1);
        GfxEraseRect(g, inside);
    }
}

void AskCounterAddress(Dialogue& d, int headingY) {
    // 70 puts the heading above the three lines AskBoardType leaves in the box; 100 is the line
    // where AskCard put the computer's heading.
    TextAt(d.gfx, 185, headingY, "Now Enter the GPIB Address of the QL530", kModeInvert);
    const int16_t address = AskAddress(d, kCounterAddress);
    // On the GPIB a device is told to listen by 32 plus its address and to talk by 64 plus it: 18
    // gives 50 and 82. Address 31 is kept out by kHighestAddress, since 63 and 95 mean unlisten
    // and untalk.
    d.link.counterListenAddress = static_cast<int16_t>(address + 32);
    d.link.counterTalkAddress = static_cast<int16_t>(address + 64);
}

void AskCard(Dialogue& d) {
    Gfx& g = d.gfx;
    RelabelMiddleCard(g, 252, 230, 249, "Capital Equipment GPIB Card");
    PaintBox(g, kDialogueBox);
    TextAt(g, 150, 65, "Is this an old CEC card with the TMS 9914A Chip?", kModeInvert);
    TextAt(g, 150, 80, "(Board # 01000-00200) If so enter 0", kModeInvert);
    TextAt(g, 150, 100, "Or is this a new CEC card with the NEC 7210 Chip?", kModeInvert);
    TextAt(g, 150, 115, "(Board # 01000-00300) If so enter 1", kModeInvert);
    TextAt(g, 240, 140, "Enter 0 or 1 => ", kModeInvert);
    AskNumberOrLeave(d);
    // ChooseLink has already stored kLinkCardTms9914, so 0, an empty field or another number keeps
    // the old card.
    if (AnswerIs(d.answer, 1)) {
        d.link.linkKind = kLinkCardNec7210;
    }
    PaintBox(g, kDialogueBox);
    TextAt(g, 192, 100, "Enter a GPIB Address for the Computer.", kModeInvert);
    d.link.computerAddress = AskAddress(d, kComputerAddress);
}

void ShowDemonstration(Gfx& g) {
    TextAt(g, 198, 70, "You Have Selected Demonstration Mode", kModeInvert);
    TextAt(g, 95, 90, "The Program Will Not Communicate With a QL530 in This Mode", kModeInvert);
    RelabelMiddleCard(g, 253, 265, 254, "No Communications");
    WaitToContinue(g);
}

void AskLinkQuestions(Dialogue& d) {
    // The kind is looked at once; AskSerialPort and AskCard may change it to 6 or 5 without
    // changing the branch taken. Numbers the branch does not ask for stay at 0.
    switch (d.link.linkKind) {
        case kLinkSerial1:
            AskSerialPort(d);
            return;
        case kLinkNationalInstruments:
            AskBoardType(d);
            AskCounterAddress(d, 70);
            return;
        case kLinkCardTms9914:
            AskCard(d);
            AskCounterAddress(d, 100);
            return;
        default:
            ShowDemonstration(d.gfx);
    }
}

enum class Highlight { On, Off };
void DrawDriveLetter(Gfx& g, int choice, Highlight highlight) {
    GfxSetTextMode(g, highlight == Highlight::On ? kModeInvert : kModeReplace);
    // 'A' stands at 600 and 'D' at 690, within the frame that ends at 710.
    GfxMoveTo(g, 30 * choice + 570, kDriveY);
    GfxDrawChar(g, kDriveLetters[static_cast<size_t>(choice - 1)]);
}

void ChooseDrive(Dialogue& d) {
    Gfx& g = d.gfx;
    PaintBox(g, kDialogueBox);
    TextAt(g, 158, 80, "Now Select Default Disk Drives for DATA files", kModeInvert);
    TextAt(g, 131, 100, "This is Not Necessarily the Drive the Program is on", kModeInvert);
    FrameAt(g, 440, 275, 710, 295);
    TextAt(g, 450, kDriveY, "Default Drive =", kModeReplace);
    const int count = static_cast<int>(kDriveLetters.size());
    for (int n = 1; n <= count; ++n) {
        DrawDriveLetter(g, n, n == 1 ? Highlight::On : Highlight::Off);
    }
    // Until now this held the link highlighted earlier; it has to match the letter just
    // highlighted.
    d.choice = 1;
    for (;;) {
        const GfxEvent key = WaitForKey(g);
        if (key.scanCode == kScanLeft || key.scanCode == kScanRight) {
            DrawDriveLetter(g, d.choice, Highlight::Off);
            d.choice = WrappedChoice(d.choice + (key.scanCode == kScanLeft ? -1 : 1), count);
            DrawDriveLetter(g, d.choice, Highlight::On);
        } else if (key.scanCode == kScanEsc) {
            Leave(kEnded);
        } else if (key.charCode == kCharEnter) {
            break;
        }
    }
    d.link.dataDrive = static_cast<char>(64 + d.choice);
}

// "DONE" is shown only once the file has replaced the old one.
End WriteFile(Dialogue& d, const std::string& path) {
    Gfx& g = d.gfx;
    PaintBox(g, kDialogueBox);
    TextAt(g, 284, 90, "Writing QL785.CFG", kModeInvert);
    // A highest colour of 1 leaves just 0 and 1, the values in the two-colour table.
    const ColourScheme scheme = GfxMaxColor(g) > 1 ? ColourScheme::Colour : ColourScheme::TwoColour;
    try {
        WriteConfiguration(path, d.link, DefaultColours(scheme));
    } catch (const ConfigError& error) {
        return End{EndKind::WriteFailed, {error.message}};
    }
    Beep(g.host);
    TextAt(g, 342, 120, "DONE", kModeInvert);
    Delay(g, kPauseSeconds);
    return End{EndKind::Written, {kEnded}};
}

}  // namespace

End RunDialogue(Gfx& g, const std::string& path) {
    // The host's own end is turned into a throw as well, so that it unwinds out of whichever step
    // is waiting for a key.
    g.host.SetEndHandler([](const HostEnd& end) { throw EndOfHost(end); });
    End end{EndKind::Failed, {}};
    try {
        StartGraphics(g);
        Dialogue d(g);
        ShowTitle(g);
        ShowExplanation(g);
        ChooseLink(d);
        AskLinkQuestions(d);
        ChooseDrive(d);
        end = WriteFile(d, path);
    } catch (const End& thrown) {
        end = thrown;
    }
    // Comes after the catch, so that the graphics are closed before the caller gets a message to
    // show.
    LeaveGraphics(g);
    return end;
}

}  // namespace ql5con
