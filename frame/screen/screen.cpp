/*
 * Sets up the display and draws the fixed parts around the plot, with the helpers that switch
 * colours, coordinates and pages. SetUpScreen has to run first: it stores the device-pixel
 * rectangles and the layoutScaled flag that the later erasing relies on. Text and frames are
 * placed in layout coordinates, while erasing uses the stored rectangles between BeginDevicePixels
 * and EndDevicePixels. Mixing the two spaces would put things in the wrong place wherever a layout
 * is in use.
 */
#include "frame/screen/screen.h"

#include <algorithm>

#include "frame/screen/menu_bar_text.h"
#include "frame/state/program_end.h"

namespace {

constexpr uint16_t kSecondPageBit = 1u << 3;
constexpr uint16_t kSecondPageAltBits = (1u << 9) | (1u << 7) | (1u << 6);
constexpr int16_t kNativeDeviceCode = 8;

constexpr char kTitle[] = "Q L 7 8 5";
constexpr char kNoticeLine1[] = "Gated Photon Counting";
constexpr char kNoticeLine2[] = "(c) 2026 QL785 Developers";
// ShowTitleScreen passes these lengths as literal character counts, so a changed text must change
// the counts there too.
static_assert(sizeof(kNoticeLine1) - 1 == 21 && sizeof(kNoticeLine2) - 1 == 25);

// Bit 3 alone is enough; otherwise bits 6, 7 and 9 must all be set. 0x2C0 passes, but 0x240 lacks
// bit 7 and fails.
bool HasSecondPage(uint16_t caps) {
    return (caps & kSecondPageBit) != 0 || (caps & kSecondPageAltBits) == kSecondPageAltBits;
}

// On a two-colour display every pen draws in colour 1 except the box background.
void OverridePensForTwoColours(ColourTable& colours) {
    for (int role = 0; role < 8; ++role) {
        colours.pens[role] = role == static_cast<int>(Pen::BoxBackground) ? 0 : 1;
    }
}

// Works on a copy, so the layout constants passed in stay as they are.
GfxRect ToDevice(Gfx& g, GfxRect r) {
    GfxRectToDevice(g, r);
    return r;
}

// Regions 1 and 2 share one point array; region 3 is a plain rectangle.
void ComputeAnnotationRegions(ScreenLayout& s, const GfxRect& menu, const GfxRect& plot) {
    // `menu` and `plot` are the outer frames in device pixels, and s.screen must already be
    // filled. The edges lie one pixel outside the frames, so erasing a region leaves the frames
    // standing.
    const GfxRect& scr = s.screen;
    const int16_t cx = static_cast<int16_t>((scr.x0 + scr.x1) / 2);
    const int16_t belowMenu = static_cast<int16_t>(menu.y1 + 1);
    const int16_t abovePlot = static_cast<int16_t>(plot.y0 - 1);
    const int16_t leftOfPlot = static_cast<int16_t>(plot.x0 - 1);
    const int16_t rightOfPlot = static_cast<int16_t>(plot.x1 + 1);
    s.regionPoints = {{
        {0, scr.y1},
        {0, belowMenu},
        {cx, belowMenu},
        {cx, abovePlot},
        {leftOfPlot, abovePlot},
        {leftOfPlot, scr.y1},
        {scr.x1, scr.y1},
        {scr.x1, belowMenu},
        {cx, belowMenu},
        {cx, abovePlot},
        {rightOfPlot, abovePlot},
        {rightOfPlot, scr.y1},
    }};
    // Each header gives the first and last index of its points and their bounding rectangle.
    // Points 0 to 5 run round the left half above and beside the plot, 6 to 11 round the right
    // half; both include column cx.
    s.regionHeaders[0] = GfxPolygonHeader{0, 5, GfxRect{0, belowMenu, cx, scr.y1}};
    s.regionHeaders[1] = GfxPolygonHeader{6, 11, GfxRect{cx, belowMenu, scr.x1, scr.y1}};
    s.xRegion = GfxRect{0, static_cast<int16_t>(plot.y1 + 1), scr.x1, scr.y1};
}

}  // namespace

void SetUpScreen(Program& p, const std::function<void(ColourTable&)>& readColours) {
    Gfx& g = p.gfx;
    if (GfxDriverPresent(g) < 0) {
        EndProgram(EndReason::LinkUnavailable, {" ERROR - Graphics driver not installed!"});
    }
    const int16_t code = GfxDetectDisplay(g);
    GfxInitGraphics(g, static_cast<int16_t>(-code));
    p.screen.deviceCode = code;
    p.frame.secondPageAvailable = HasSecondPage(GfxQueryCapabilities(g));
    // Read before the two-colour override, which would otherwise be undone by the pens from the
    // record.
    if (readColours) {
        readColours(p.colours);
    }
    if (GfxMaxColor(g) == 1) {
        OverridePensForTwoColours(p.colours);
    }
    GfxSetBackColor(g, p.colours.background);
    SetPen(p, Pen::Normal);
    GfxSetDisplayPage(g, kGraphicsPage0);
    GfxScreenRect(g, p.screen.screen);
    GfxEraseRect(g, p.screen.screen);
    p.frame.layoutScaled = code != kNativeDeviceCode;
    // The layout must be set before the strips are converted below, since the conversion depends
    // on it.
    if (p.frame.layoutScaled) {
        GfxSetLayoutRect(g, kLayoutSpace);
    }
    const GfxRect menu = ToDevice(g, kMenuStrip);
    const GfxRect plot = ToDevice(g, kPlotFrame);
    ComputeAnnotationRegions(p.screen, menu, plot);
    p.screen.menuInterior = menu;
    p.screen.plotInterior = plot;
    // The frames are shrunk by one pixel a side only after the regions have been computed from
    // their full size.
    GfxInsetRect(p.screen.menuInterior, 1, 1);
    GfxInsetRect(p.screen.plotInterior, 1, 1);
    p.screen.page1Text = InitialPage1Text();
}

void DrawMenuBar(Program& p) {
    GfxFrameRect(p.gfx, kMenuStrip);
    GfxMoveTo(p.gfx, 2, 13);
    const char* text = MenuBarText(p.frame.menuPage, p.scan, p.screen.page1Text);
    GfxDrawString(p.gfx, text);
    // The text's cells end a few pixels short of the strip's right frame, where a prompt drawn
    // from x = 5 may reach (a Gaussian's parameter line, to x = 706): the rest of the strip is
    // erased, so that no column of it stays.
    GfxRect tail{static_cast<int16_t>(2 + GfxStringWidth(p.gfx, text)), kMenuStrip.y0,
                 kMenuStrip.x1, kMenuStrip.y1};
    GfxRectToDevice(p.gfx, tail);
    // Only the left edge is kept from the conversion. The others come from the strip's interior,
    // so the erase cannot touch the frame.
    tail.x1 = p.screen.menuInterior.x1;
    tail.y0 = p.screen.menuInterior.y0;
    tail.y1 = p.screen.menuInterior.y1;
    // Text that reaches the right frame leaves nothing to erase.
    if (tail.x0 <= tail.x1) {
        const DevicePixels device(p);
        GfxEraseRect(p.gfx, tail);
    }
}

void ClearPromptLine(Program& p) {
    BeginDevicePixels(p);
    GfxEraseRect(p.gfx, p.screen.menuInterior);
    EndDevicePixels(p);
    // Comes after the return to layout coordinates, because (5, 13) is a layout position.
    GfxMoveTo(p.gfx, 5, 13);
}

void ClearScreen(Program& p) {
    BeginDevicePixels(p);
    GfxEraseRect(p.gfx, p.screen.screen);
    EndDevicePixels(p);
}

void ErasePlotInterior(Program& p) {
    BeginDevicePixels(p);
    GfxEraseRect(p.gfx, p.screen.plotInterior);
    EndDevicePixels(p);
}

// Region 3 is the strip below the plot and 2 the right half; any other number erases the left
// half.
void EraseAxisRegion(Program& p, int region) {
    BeginDevicePixels(p);
    if (region == 3) {
        GfxEraseRect(p.gfx, p.screen.xRegion);
    } else {
        const int index = region == 2 ? 1 : 0;
        // The header's indices count from the start of the shared array, so the whole array is
        // passed for either region.
        GfxErasePolygon(p.gfx, 1, &p.screen.regionHeaders[index], p.screen.regionPoints.data());
    }
    EndDevicePixels(p);
}

// `count` must not exceed the length of `text`.
void DrawTextAt(Program& p, int x, int y, int count, const char* text) {
    GfxMoveTo(p.gfx, x, y);
    GfxDrawStringPart(p.gfx, text, 0, count);
}

void ShowTitleScreen(Program& p) {
    SetPen(p, Pen::BoxBackground);
    DrawBox(p, kTitleBox);
    // The text background is set to the box colour so that the character cells blend into the box;
    // both colours are put back at the end.
    GfxSetPenColor(p.gfx, p.colours.Of(Pen::BoxText));
    GfxSetBackColor(p.gfx, p.colours.Of(Pen::BoxBackground));
    DrawTextAt(p, 320, 120, 9, kTitle);
    DrawTextAt(p, 266, 155, 21, kNoticeLine1);
    DrawTextAt(p, 248, 170, 25, kNoticeLine2);
    SetPen(p, Pen::Normal);
    SetNormalBackground(p);
}

void LeaveGraphics(Program& p) {
    GfxEndGraphics(p.gfx);
    GfxSetDisplayPage(p.gfx, kTextScreenPage);
}

void BeginDevicePixels(Program& p) {
    GfxUseDeviceCoords(p.gfx);
}

// Pairs do not nest: an inner End brings the layout back even if an outer Begin is still in force.
void EndDevicePixels(Program& p) {
    if (p.frame.layoutScaled) {
        GfxUseLayoutCoords(p.gfx);
    }
}

DrawingScope::~DrawingScope() {
    SetPen(p_, Pen::Normal);
    SetNormalBackground(p_);
    GfxSetPenMode(p_.gfx, kModeReplace);
    GfxSetTextMode(p_.gfx, kModeReplace);
    EndDevicePixels(p_);
}

PageScope::PageScope(Program& p, int16_t page) : p_(p) {
    GfxSetDrawPage(p_.gfx, page);
    GfxSetDisplayPage(p_.gfx, page);
}

// Returns to page 0 and not to the page shown before, so an inner scope would end an outer one's
// page too.
PageScope::~PageScope() {
    GfxSetDisplayPage(p_.gfx, kGraphicsPage0);
    GfxSetDrawPage(p_.gfx, kGraphicsPage0);
}

void SetPen(Program& p, Pen pen) {
    GfxSetPenColor(p.gfx, p.colours.Of(pen));
}

void SetNormalBackground(Program& p) {
    GfxSetBackColor(p.gfx, p.colours.background);
}

// The frames are drawn inverted over the fill, so they show whatever the pen colour. The inner one
// lies 6 across and 4 down from the edge, and replace mode is left set afterwards.
void DrawBox(Program& p, const GfxRect& box) {
    GfxPaintRect(p.gfx, box);
    GfxSetPenMode(p.gfx, kModeInvert);
    GfxRect inner = box;
    GfxInsetRect(inner, 6, 4);
    GfxFrameRect(p.gfx, inner);
    GfxFrameRect(p.gfx, box);
    GfxSetPenMode(p.gfx, kModeReplace);
}
