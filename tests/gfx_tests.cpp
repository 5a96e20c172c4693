/*
 * Draws through the graphics library on a fake host and checks the pixels that land on the page,
 * the pen position and what the host was told. A test builds a fixture, sets colours, modes, clip
 * or layout through library calls, draws, and then reads the page or compares it with a copy taken
 * earlier. Expected values are small enough to work out by hand: bit operations on four-bit
 * colours, nine-pixel cells, and the scaling of a 720x348 layout onto a 640x480 device. One table
 * of drawings serves the xor and clip tests, so a shape added there is put through those tests as
 * well. The later tests cover saved images, saved state, the event queue and the font's glyph
 * rows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gfx/font.h"
#include "gfx/gfx.h"
#include "tests/support/fake_host.h"

namespace {

// A started display showing graphics page 0, in device coordinates, page filled with `fill`.
struct GfxFixture {
    // Detection has to come before the start, which takes its negated result. The fill comes last,
    // so whatever the start or the page change left on page 0 does not reach a test.
    explicit GfxFixture(DisplayKind kind = DisplayKind::Colour720x348, uint8_t fill = 0)
        : gfx(kind, host) {
        GfxInitGraphics(gfx, static_cast<int16_t>(-GfxDetectDisplay(gfx)));
        GfxSetDisplayPage(gfx, kGraphicsPage0);
        std::fill(Page().pixels.begin(), Page().pixels.end(), fill);
    }
    // Page 0 whatever page is drawn on or shown, so a test that switches pages reads the other one
    // through gfx.pages.
    Surface& Page() { return gfx.pages[0]; }
    uint8_t At(int x, int y) { return Page().At(x, y); }
    // A pattern using every colour bit, so that each mode's effect shows.
    void FillNoise() {
        // The values run over 0 to 15: pixel (2, 3) gets 14 + 39 + 1 = 54, and 54 & 15 is 6. That
        // is more than a monochrome page holds, so a test on one must mask the noise first.
        for (int y = 0; y < Page().height; ++y) {
            for (int x = 0; x < Page().width; ++x) {
                Page().At(x, y) = static_cast<uint8_t>((x * 7 + y * 13 + (x * y) % 5) & 15);
            }
        }
    }

    // Declared ahead of gfx, whose constructor is handed it: members are built in this order and
    // destroyed in reverse, so the host is there for as long as gfx is.
    FakeHost host;
    Gfx gfx;
};

// Pixels that differ between two pictures.
std::set<std::pair<int, int>> Differences(const Surface& a, const Surface& b) {
    std::set<std::pair<int, int>> diff;
    // The walk goes by the size of a, so b must be at least as large; whatever b has beyond that
    // goes unnoticed.
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.At(x, y) != b.At(x, y)) {
                diff.emplace(x, y);
            }
        }
    }
    return diff;
}

// Each display is drawn on in full and shown to the host at its own size: the far corner of the
// screen rectangle is the last pixel of the picture.
TEST(GfxDisplays, EachDisplayDrawsOnAScreenOfItsOwnSize) {
    struct Case {
        DisplayKind kind;
        int width;
        int height;
    };
    const Case cases[] = {
        {DisplayKind::Colour720x348, 720, 348},
        {DisplayKind::Colour640x480, 640, 480},
        {DisplayKind::Mono720x348, 720, 348},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        GfxFixture f(c.kind);
        GfxRect screen;
        GfxScreenRect(f.gfx, screen);
        EXPECT_EQ(screen, (GfxRect{0, 0, static_cast<int16_t>(c.width - 1),
                                   static_cast<int16_t>(c.height - 1)}));
        GfxSetPenColor(f.gfx, 1);
        GfxPlotPoint(f.gfx, screen.x1, screen.y1);
        GfxEvent key;
        // The 0 asks for a poll that does not wait for a key. The poll also refreshes the host, so
        // the picture checked below has the point just plotted.
        GfxReadEvent(f.gfx, 0, key);
        ASSERT_NE(f.host.shown, nullptr);
        EXPECT_EQ(f.host.shown->width, c.width);
        EXPECT_EQ(f.host.shown->height, c.height);
        EXPECT_EQ(f.host.shown->pixels.back(), 1);
    }
}

// Spot checks of the sixteen colours. Colour 6 has its green at 0x55 where its red is 0xAA, which
// makes it brown and not dark yellow.
TEST(GfxDisplays, PalettesGiveThePcColours) {
    const Palette classic = ClassicPalette();
    EXPECT_EQ(classic[1].b, 0xAA);
    EXPECT_EQ(classic[6].r, 0xAA);
    EXPECT_EQ(classic[6].g, 0x55);
    EXPECT_EQ(classic[8].r, 0x55);
    EXPECT_EQ(classic[15].g, 0xFF);
    EXPECT_EQ(classic[0].r + classic[0].g + classic[0].b, 0);
    const Palette mono = MonochromePalette();
    EXPECT_EQ(mono[0].r, 0);
    for (int c = 1; c < 16; ++c) {
        // 765 can be reached only with all three parts at 255, so one sum proves full white.
        EXPECT_EQ(mono[c].r + mono[c].g + mono[c].b, 3 * 255) << c;
    }
}

TEST(GfxPages, DisplayAndDrawPagesAreNotedAndShown) {
    GfxFixture f;
    // The one entry comes from the fixture, which has already chosen graphics page 0; the start
    // itself must not note a page of its own.
    EXPECT_EQ(f.host.displayPages, (std::vector<int>{256}));
    GfxSetDrawPage(f.gfx, kGraphicsPage1);
    GfxSetPenColor(f.gfx, 4);
    GfxPlotPoint(f.gfx, 3, 3);
    EXPECT_EQ(f.gfx.pages[1].At(3, 3), 4);
    // The draw page has moved on while page 0 is still displayed, so the point must not show up
    // there.
    EXPECT_EQ(f.At(3, 3), 0);
    GfxSetDisplayPage(f.gfx, kGraphicsPage1);
    GfxEvent e;
    GfxReadEvent(f.gfx, 0, e);
    EXPECT_EQ(f.host.shown, &f.gfx.pages[1]);
    EXPECT_EQ(f.host.generation, f.gfx.generation);
    EXPECT_EQ(f.host.drawPages, (std::vector<int>{257}));

    GfxSetDisplayPage(f.gfx, kTextScreenPage);
    // With the text screen up there is no graphics page to refresh. The wait must still reach the
    // host, but the refresh count has to stay where it was.
    const int refreshes = f.host.refreshes;
    GfxWaitForTick(f.gfx);
    EXPECT_EQ(f.host.refreshes, refreshes);
    EXPECT_EQ(f.host.tickWaits, 1);
    GfxEndGraphics(f.gfx);
    EXPECT_EQ(f.host.textScreens, 1);
}

// Drawing on graphics page 1 goes to a page of its own where the display has two, and onto the
// one page where it has not.
TEST(GfxPages, TheSecondPageIsAPageOfItsOwnOnlyWhereTheDisplayHasOne) {
    const std::pair<DisplayKind, bool> cases[] = {
        {DisplayKind::Colour720x348, true},
        {DisplayKind::Colour640x480, false},
        {DisplayKind::Mono720x348, true},
    };
    for (const auto& [kind, twoPages] : cases) {
        SCOPED_TRACE(static_cast<int>(kind));
        GfxFixture f(kind);
        GfxSetDrawPage(f.gfx, kGraphicsPage1);
        GfxSetPenColor(f.gfx, 1);
        GfxPlotPoint(f.gfx, 1, 1);
        // With one page the request for page 1 falls back to page 0, so the point turns up here;
        // with two, page 0 stays blank.
        EXPECT_EQ(f.At(1, 1), twoPages ? 0 : 1);
        GfxSetDisplayPage(f.gfx, kGraphicsPage1);
        GfxEvent key;
        GfxReadEvent(f.gfx, 0, key);
        ASSERT_NE(f.host.shown, nullptr);
        EXPECT_EQ(f.host.shown->At(1, 1), 1) << "the page drawn on is the page shown";
    }
}

// In bits, 6 is 0110 and pen 3 is 0011: or gives 0111 = 7, xor 0101 = 5, and erase clears the
// pen's bits, leaving 0100 = 4. Invert stores the complement of the pen and ignores what was
// there: 15 - 3 = 12 in colour, 1 - 1 = 0 in monochrome.
TEST(GfxPens, EveryModeOnAKnownPixel) {
    struct Case {
        DisplayKind kind;
        uint8_t before;
        int pen;
        int mode;
        uint8_t after;
    };
    const Case cases[] = {
        {DisplayKind::Colour720x348, 6, 3, kModeReplace, 3},
        {DisplayKind::Colour720x348, 6, 3, kModeOr, 7},
        {DisplayKind::Colour720x348, 6, 3, kModeXor, 5},
        {DisplayKind::Colour720x348, 6, 3, kModeErase, 4},
        {DisplayKind::Colour720x348, 6, 3, kModeInvert, 12},
        {DisplayKind::Mono720x348, 0, 1, kModeInvert, 0},
        {DisplayKind::Mono720x348, 1, 1, kModeErase, 0},
        {DisplayKind::Mono720x348, 1, 1, kModeXor, 0},
    };
    using Draw = std::function<void(Gfx&)>;
    // Four ways to reach the same single pixel. The frame and the line have no length here, yet
    // they must draw the pixel exactly once: skipping it leaves the old colour, and drawing it
    // twice undoes xor.
    const Draw draws[] = {
        [](Gfx& g) { GfxPlotPoint(g, 20, 10); },
        [](Gfx& g) {
            GfxPaintRect(g, GfxRect{20, 10, 20, 10});
        },
        [](Gfx& g) {
            GfxFrameRect(g, GfxRect{20, 10, 20, 10});
        },
        [](Gfx& g) {
            GfxMoveTo(g, 20, 10);
            GfxLineTo(g, 20, 10);
        },
    };
    for (const Case& c : cases) {
        for (size_t d = 0; d < std::size(draws); ++d) {
            GfxFixture f(c.kind, c.before);
            GfxSetPenColor(f.gfx, c.pen);
            GfxSetPenMode(f.gfx, c.mode);
            draws[d](f.gfx);
            EXPECT_EQ(f.At(20, 10), c.after) << "mode " << c.mode << " draw " << d;
            // The right-hand neighbour shows that a one-pixel shape does not spill over.
            EXPECT_EQ(f.At(21, 10), c.before);
        }
    }
}

// The reversed corners stand for columns 10 to 14 and rows 5 to 8, both ends included. The invert
// then flips all four bits along row 5: erased pixels go from 2 to 13, untouched ones from 9 to 6,
// and row 6 keeps its 2.
TEST(GfxPens, EraseInvertAndPaintCoverInclusiveNormalisedRects) {
    GfxFixture f(DisplayKind::Colour720x348, 9);
    GfxSetBackColor(f.gfx, 2);
    GfxEraseRect(f.gfx, GfxRect{14, 8, 10, 5});  // corners given reversed
    EXPECT_EQ(f.At(10, 5), 2);
    EXPECT_EQ(f.At(14, 8), 2);
    EXPECT_EQ(f.At(15, 8), 9);
    EXPECT_EQ(f.At(14, 9), 9);
    GfxInvertRect(f.gfx, GfxRect{12, 5, 20, 5});
    EXPECT_EQ(f.At(12, 5), 13);
    EXPECT_EQ(f.At(20, 5), 6);
    EXPECT_EQ(f.At(12, 6), 2);
}

// Text treats the modes differently from the pen. Replace also paints the paper in the back colour
// and invert swaps pen and back colour, while or, xor and erase work on the ink alone and leave
// the paper at 6.
TEST(GfxText, EveryModeOnAGlyphCell) {
    struct Case {
        int mode;
        uint8_t ink;
        uint8_t paper;  // the rest of the cell, drawn over colour 6
    };
    const Case cases[] = {
        {kModeReplace, 3, 1}, {kModeOr, 7, 6},     {kModeXor, 5, 6},
        {kModeErase, 4, 6},   {kModeInvert, 1, 3},
    };
    for (const Case& c : cases) {
        GfxFixture f(DisplayKind::Colour720x348, 6);
        GfxSetPenColor(f.gfx, 3);
        GfxSetBackColor(f.gfx, 1);
        GfxSetTextMode(f.gfx, c.mode);
        GfxMoveTo(f.gfx, 40, 30);
        GfxDrawString(f.gfx, "A");
        // The pen's y is the baseline, so the cell begins kCellAscent rows above it. The checks
        // after the loop look one pixel beyond the cell to the right, above and below.
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int column = 0; column < 9; ++column) {
                const bool ink = GlyphPixel('A', row, column, 9);
                ASSERT_EQ(f.At(40 + column, 30 - kCellAscent + row), ink ? c.ink : c.paper)
                    << "mode " << c.mode << " row " << row << " column " << column;
            }
        }
        EXPECT_EQ(f.At(49, 30), 6);  // the next cell
        EXPECT_EQ(f.At(40, 30 - kCellAscent - 1), 6);
        EXPECT_EQ(f.At(40, 30 + kCellDescent + 1), 6);
        EXPECT_EQ(GfxGetPenX(f.gfx), 49);
        EXPECT_EQ(GfxGetPenY(f.gfx), 30);
    }
}

// A plain string ends at its nul, so only two cells of 9 are drawn. The 200 characters are cut at
// 127, and the pen still moves the full 127 * 9 = 1143, well past the right edge of the screen.
TEST(GfxText, StringsStopAtNulAndAfter127AndAreNoted) {
    GfxFixture f;
    GfxSetPenColor(f.gfx, 11);
    GfxMoveTo(f.gfx, 2, 13);
    GfxDrawString(f.gfx, "AB\0CD");
    EXPECT_EQ(GfxGetPenX(f.gfx), 2 + 18);
    ASSERT_EQ(f.host.strings.size(), 1u);
    EXPECT_EQ(f.host.strings[0].text, "AB");
    EXPECT_EQ(f.host.strings[0].x, 2);
    EXPECT_EQ(f.host.strings[0].y, 13);
    EXPECT_EQ(f.host.strings[0].colour, 11);

    const std::string longText(200, 'x');
    GfxMoveTo(f.gfx, 0, 300);
    GfxDrawString(f.gfx, longText.c_str());
    EXPECT_EQ(GfxGetPenX(f.gfx), 127 * 9);
    EXPECT_EQ(f.host.strings.back().text.size(), 127u);

    const char withNul[] = {'a', 'b', '\0', 'c', 'd'};
    GfxMoveTo(f.gfx, 0, 100);
    // Offset 1 and length 4 take b, nul, c and d. Here the count rules and a nul is a character
    // like the others, so the pen moves four cells, 36 pixels.
    GfxDrawStringPart(f.gfx, withNul, 1, 4);
    EXPECT_EQ(GfxGetPenX(f.gfx), 36);
    EXPECT_EQ(f.host.strings.back().text, std::string("b\0cd", 4));
}

// AB is 18 wide, so it starts at 100 - 9 = 91 and leaves the pen at 91 + 18 = 109, at the end of
// the text and not back at the centre.
TEST(GfxText, CentredTextStartsHalfItsWidthLeft) {
    GfxFixture f;
    GfxSetTextAlign(f.gfx, 1, 0);
    GfxMoveTo(f.gfx, 100, 50);
    GfxDrawString(f.gfx, "AB");
    EXPECT_EQ(f.host.strings.back().x, 91);
    EXPECT_EQ(GfxGetPenX(f.gfx), 109);
    EXPECT_EQ(f.At(90, 50 - 4), 0);  // nothing left of the string
}

TEST(GfxText, StepBackWithCodeZeroMovesOneCellLeftAndDrawsNothing) {
    for (DisplayKind kind : {DisplayKind::Colour720x348, DisplayKind::Colour640x480}) {
        GfxFixture f(kind);
        f.FillNoise();
        if (kind == DisplayKind::Colour640x480) {
            GfxSetLayoutRect(f.gfx, GfxRect{0, 0, 719, 347});
        }
        const Surface before = f.Page();
        GfxMoveTo(f.gfx, 90, 100);
        // A blank glyph would not be enough, as replace and invert also paint the paper of a cell
        // and would wipe the noise. Code zero therefore has to skip drawing in these modes and
        // just move the pen.
        for (int mode : {kModeReplace, kModeXor, kModeInvert}) {
            GfxSetTextMode(f.gfx, mode);
            GfxSetTextDirection(f.gfx, 1800);
            GfxDrawStringPart(f.gfx, "\0", 0, 1);
            GfxSetTextDirection(f.gfx, 0);
        }
        // One cell for each of the three modes: 90 - 27 = 63. On the 640x480 display the pen goes
        // from device column 80 back three cells of 8 to 56, which reads back as 63 as well.
        EXPECT_EQ(GfxGetPenX(f.gfx), 90 - 3 * 9);
        EXPECT_TRUE(Differences(before, f.Page()).empty());
    }
}

// With the direction turned the pen marks the right edge of the cell, so the ink must fall in
// columns 91 to 99 and the pen ends at 91.
TEST(GfxText, ReversedTextIsDrawnInTheCellLeftOfThePen) {
    GfxFixture f;
    GfxMoveTo(f.gfx, 100, 50);
    GfxSetTextDirection(f.gfx, 1800);
    GfxDrawChar(f.gfx, 'A');
    EXPECT_EQ(GfxGetPenX(f.gfx), 91);
    const Surface blank(720, 348);
    const auto drawn = Differences(blank, f.Page());
    ASSERT_FALSE(drawn.empty());
    for (const auto& [x, y] : drawn) {
        EXPECT_GE(x, 91);
        EXPECT_LT(x, 100);
    }
    // Turned half a circle: the apex of the A is now its lowest row.
    EXPECT_NE(f.At(99 - 3, 50 - 2 + kCellAscent), 0);
}

// A device cell is 8 wide, which a 720-wide layout on 640 pixels reports as 8 * 720 / 640 = 9. The
// line height of 14 comes to 14 * 348 / 480 = 10.15 and is given as 11; 10 would be less than a
// full line.
TEST(GfxText, MetricsInDeviceAndLayoutCoordinates) {
    GfxFixture f(DisplayKind::Colour640x480);
    EXPECT_EQ(GfxStringWidth(f.gfx, "ABC"), 24);
    EXPECT_EQ(GfxCharMetric(f.gfx, kMetricCellWidth), 8);
    EXPECT_EQ(GfxCharMetric(f.gfx, kMetricLineHeight), 14);
    GfxSetLayoutRect(f.gfx, GfxRect{0, 0, 719, 347});
    EXPECT_EQ(GfxStringWidth(f.gfx, "ABC"), 27);
    EXPECT_EQ(GfxStringWidth(f.gfx, " Press Any Key to Continue "), 27 * 9);
    EXPECT_EQ(GfxCharMetric(f.gfx, kMetricCellWidth), 9);
    EXPECT_EQ(GfxCharMetric(f.gfx, kMetricLineHeight), 11);
    GfxMoveTo(f.gfx, 90, 100);
    GfxDrawString(f.gfx, "AB");
    EXPECT_EQ(GfxGetPenX(f.gfx), 108);
    EXPECT_EQ(GfxGetPenY(f.gfx), 100);
    // The host is told positions in the layout coordinates the caller used, so 90 and not device
    // column 80.
    EXPECT_EQ(f.host.strings.back().x, 90);
    EXPECT_EQ(f.host.strings.back().y, 100);
}

// Layout x is scaled by 640 / 720 and y by 480 / 348, with fractions dropped: 47 becomes 41.8 and
// so 41, 45 becomes 62, 672 becomes 597 and 300 becomes 413.
TEST(GfxCoords, LayoutMapsOntoThe640x480Device) {
    GfxFixture f(DisplayKind::Colour640x480);
    GfxSetLayoutRect(f.gfx, GfxRect{0, 0, 719, 347});
    GfxRect plot{47, 45, 672, 300};
    GfxRectToDevice(f.gfx, plot);
    EXPECT_EQ(plot, (GfxRect{41, 62, 597, 413}));
    // The way back need not return the original layout numbers, as several can share a device
    // pixel. What must hold is that the result maps to the same device rectangle again.
    GfxRectToLayout(f.gfx, plot);
    GfxRectToDevice(f.gfx, plot);
    EXPECT_EQ(plot, (GfxRect{41, 62, 597, 413}));

    GfxRect whole{0, 0, 719, 347};
    GfxRectToDevice(f.gfx, whole);
    // 347 * 480 / 348 is 478.6, so the last layout row lands on 478. Row 479 can be reached only
    // in device coordinates, as the plot further down does.
    EXPECT_EQ(whole, (GfxRect{0, 0, 639, 478}));

    GfxSetPenColor(f.gfx, 5);
    GfxPaintRect(f.gfx, GfxRect{47, 45, 672, 300});
    EXPECT_EQ(f.At(41, 62), 5);
    EXPECT_EQ(f.At(597, 413), 5);
    EXPECT_EQ(f.At(40, 62), 0);
    EXPECT_EQ(f.At(598, 414), 0);

    GfxSetPenColor(f.gfx, 6);
    GfxUseDeviceCoords(f.gfx);
    GfxPlotPoint(f.gfx, 639, 479);
    EXPECT_EQ(f.At(639, 479), 6);
    GfxUseLayoutCoords(f.gfx);
    GfxPlotPoint(f.gfx, 719, 347);
    EXPECT_EQ(f.At(639, 478), 6);
}

// Nine layout columns share eight device columns: 27 and 28 both land on 24. A column read back
// may therefore differ from the one set, but moving to it must give the same device pixel, or text
// that reads and resets the pen would drift.
TEST(GfxCoords, PenPositionsReadBackLandOnTheSameDevicePixel) {
    GfxFixture f(DisplayKind::Colour640x480);
    GfxSetLayoutRect(f.gfx, GfxRect{0, 0, 719, 347});
    for (int x = 0; x < 720; x += 7) {
        for (int y = 0; y < 348; y += 5) {
            GfxMoveTo(f.gfx, x, y);
            const int deviceX = f.gfx.state.penX, deviceY = f.gfx.state.penY;
            int16_t px, py;
            GfxGetPen(f.gfx, px, py);
            EXPECT_EQ(py, y);  // the device is taller than the layout: exact
            GfxMoveTo(f.gfx, px, py);
            ASSERT_EQ(f.gfx.state.penX, deviceX);
            ASSERT_EQ(f.gfx.state.penY, deviceY);
        }
    }
    // 99 lands on device column 88, and 9 further is 108, which lands on 96: exactly one cell of
    // 8. The vertical move after it must leave the device column alone.
    GfxMoveTo(f.gfx, 99, 100);
    GfxMoveBy(f.gfx, 9, 0);
    EXPECT_EQ(f.gfx.state.penX, 88 + 8);
    EXPECT_EQ(GfxGetPenX(f.gfx), 108);
    GfxMoveBy(f.gfx, 0, -10);
    EXPECT_EQ(f.gfx.state.penX, 88 + 8);
    EXPECT_EQ(GfxGetPenY(f.gfx), 90);
}

// Asking for layout coordinates before a layout has been set must leave numbers as they are, so
// code written for a layout also works on a display without one.
TEST(GfxCoords, WithoutALayoutBothSpacesCoincide) {
    GfxFixture f;
    GfxUseLayoutCoords(f.gfx);
    GfxRect r{47, 45, 672, 300};
    GfxRectToDevice(f.gfx, r);
    EXPECT_EQ(r, (GfxRect{47, 45, 672, 300}));
    GfxMoveTo(f.gfx, 5, 13);
    EXPECT_EQ(f.gfx.state.penX, 5);
    EXPECT_EQ(f.gfx.state.penY, 13);
}

TEST(GfxCoords, RectangleArithmetic) {
    GfxRect r;
    GfxSetRect(r, 10, 20, 30, 40);
    GfxInsetRect(r, 6, 4);
    EXPECT_EQ(r, (GfxRect{16, 24, 24, 36}));
    GfxOffsetRect(r, -16, 1);
    EXPECT_EQ(r, (GfxRect{0, 25, 8, 37}));
    GfxRect copy;
    GfxCopyRect(r, copy);
    EXPECT_EQ(copy, r);
    // A size of 1 by 1 is the centre pixel itself, since rectangles include both corners.
    GfxCenterRect(GfxPoint{100, 50}, 1, 1, r);
    EXPECT_EQ(r, (GfxRect{100, 50, 100, 50}));
    GfxCenterRect(GfxPoint{100, 50}, 40, 30, r);
    EXPECT_EQ(r.x1 - r.x0 + 1, 40);
    EXPECT_EQ(r.y1 - r.y0 + 1, 30);
    // An even width has no middle pixel. For 40 columns about 100 this sum allows only 80 to 119,
    // with the centre as the first pixel of the right half.
    EXPECT_EQ((r.x0 + r.x1 + 1) / 2, 100);
}

using Drawing = std::function<void(Gfx&)>;

struct NamedDrawing {
    const char* name;
    Drawing draw;
};

// None of these sets a colour or mode, so the caller's settings apply, and those that need a pen
// position set it themselves, so a second call draws the same pixels. The thin and flat shapes are
// the ones whose opposite sides meet, where a pixel is easily drawn twice; the paint rectangle has
// its corners reversed.
const NamedDrawing kDrawings[] = {
    {"line",
     [](Gfx& g) {
         GfxMoveTo(g, 5, 7);
         GfxLineTo(g, 100, 31);
     }},
    {"steep line",
     [](Gfx& g) {
         GfxMoveTo(g, 60, 90);
         GfxLineTo(g, 52, 2);
     }},
    {"frame",
     [](Gfx& g) {
         GfxFrameRect(g, GfxRect{10, 10, 60, 40});
     }},
    {"thin frame",
     [](Gfx& g) {
         GfxFrameRect(g, GfxRect{10, 10, 10, 40});
     }},
    {"flat frame",
     [](Gfx& g) {
         GfxFrameRect(g, GfxRect{10, 10, 60, 10});
     }},
    {"oval",
     [](Gfx& g) {
         GfxFrameOval(g, GfxRect{20, 20, 90, 60});
     }},
    {"even oval",
     [](Gfx& g) {
         GfxFrameOval(g, GfxRect{20, 20, 29, 27});
     }},
    {"flat oval",
     [](Gfx& g) {
         GfxFrameOval(g, GfxRect{20, 20, 80, 21});
     }},
    {"text",
     [](Gfx& g) {
         GfxMoveTo(g, 30, 50);
         GfxDrawString(g, "Q L 7 8 5 \xC4\xDB_");
     }},
    {"point", [](Gfx& g) { GfxPlotPoint(g, 33, 44); }},
    {"paint",
     [](Gfx& g) {
         GfxPaintRect(g, GfxRect{70, 20, 12, 9});
     }},
};

// Text has a mode of its own, so both must be set for the whole table to be drawn in xor.
void UseXor(Gfx& g) {
    GfxSetPenColor(g, 12);
    GfxSetPenMode(g, kModeXor);
    GfxSetTextMode(g, kModeXor);
}

TEST(GfxXor, DrawingTwiceRestores) {
    for (const NamedDrawing& d : kDrawings) {
        GfxFixture f;
        f.FillNoise();
        const Surface before = f.Page();
        UseXor(f.gfx);
        d.draw(f.gfx);
        // Guards the check after it: a drawing that did nothing would restore the page as well.
        EXPECT_FALSE(Differences(before, f.Page()).empty()) << d.name;
        d.draw(f.gfx);
        EXPECT_TRUE(Differences(before, f.Page()).empty()) << d.name;
    }
}

// A pixel drawn twice in one call would vanish under xor: xor and or must give the same picture.
TEST(GfxXor, EveryPixelIsDrawnOnce) {
    for (const NamedDrawing& d : kDrawings) {
        // Both pages start at 0, where one pass of colour 12 gives 12 under either mode. A second
        // pass on the same pixel leaves 12 under or but 0 under xor, so each difference is a pixel
        // drawn twice.
        GfxFixture withXor, withOr;
        UseXor(withXor.gfx);
        d.draw(withXor.gfx);
        UseXor(withOr.gfx);
        GfxSetPenMode(withOr.gfx, kModeOr);
        GfxSetTextMode(withOr.gfx, kModeOr);
        d.draw(withOr.gfx);
        EXPECT_TRUE(Differences(withXor.Page(), withOr.Page()).empty()) << d.name;
    }
}

// The line is longer across than down, so it has one pixel in each column from 5 to 100, which is
// 96. The frame is 51 by 31 with both ends counted; its sides give 2 * 29 once the corners are
// left to the top and bottom rows.
TEST(GfxShapes, LineEndsAtItsEndPointAndFrameHasItsPerimeter) {
    GfxFixture f;
    GfxMoveTo(f.gfx, 5, 7);
    GfxLineTo(f.gfx, 100, 31);
    EXPECT_EQ(GfxGetPenX(f.gfx), 100);
    EXPECT_EQ(GfxGetPenY(f.gfx), 31);
    EXPECT_NE(f.At(5, 7), 0);
    EXPECT_NE(f.At(100, 31), 0);
    EXPECT_EQ(Differences(Surface(720, 348), f.Page()).size(), 96u);

    GfxFixture frame;
    GfxFrameRect(frame.gfx, GfxRect{60, 40, 10, 10});
    EXPECT_EQ(Differences(Surface(720, 348), frame.Page()).size(), 2u * 51 + 2u * 29);
    EXPECT_NE(frame.At(10, 10), 0);
    EXPECT_NE(frame.At(60, 40), 0);
    EXPECT_EQ(frame.At(11, 11), 0);
}

TEST(GfxShapes, OvalTouchesEachSideOfItsRectAndStaysInside) {
    GfxFixture f;
    const GfxRect r{20, 20, 90, 60};
    GfxFrameOval(f.gfx, r);
    // Limits that any drawn pixel replaces. If nothing were drawn they would stay and fail the
    // comparisons; as these are exact, a pixel outside the rectangle fails them too.
    int left = 999, right = -1, top = 999, bottom = -1;
    for (const auto& [x, y] : Differences(Surface(720, 348), f.Page())) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    EXPECT_EQ(left, r.x0);
    EXPECT_EQ(right, r.x1);
    EXPECT_EQ(top, r.y0);
    EXPECT_EQ(bottom, r.y1);
    EXPECT_EQ(f.At(55, 40), 0);  // hollow
}

TEST(GfxClip, NothingChangesOutsideTheClipRect) {
    const GfxRect clip{50, 30, 120, 80};
    for (const NamedDrawing& d : kDrawings) {
        GfxFixture f;
        f.FillNoise();
        const Surface before = f.Page();
        GfxSetClipRect(f.gfx, clip);
        GfxSetPenColor(f.gfx, 15);
        // Invert paints the paper of a cell as well as its ink, so the clip is tested on whole
        // text cells.
        GfxSetTextMode(f.gfx, kModeInvert);
        d.draw(f.gfx);
        // Erasing the full screen with the clip still set shows that erasing obeys it too, and
        // reaches every border of the clip whatever the drawing did.
        GfxEraseRect(f.gfx, GfxRect{0, 0, 719, 347});
        for (const auto& [x, y] : Differences(before, f.Page())) {
            ASSERT_TRUE(x >= clip.x0 && x <= clip.x1 && y >= clip.y0 && y <= clip.y1)
                << d.name << " changed " << x << "," << y;
        }
    }
}

// The near corner maps to 41, 62 as a drawn rectangle would. The far one would map to 800, 827 and
// is cut to the last device pixel, including row 479, which layout row 347 does not reach.
TEST(GfxClip, ClipRectIsGivenInLayoutCoordinatesAndLimitedToTheScreen) {
    GfxFixture f(DisplayKind::Colour640x480);
    GfxSetLayoutRect(f.gfx, GfxRect{0, 0, 719, 347});
    GfxSetClipRect(f.gfx, GfxRect{47, 45, 900, 600});
    EXPECT_EQ(f.gfx.state.clip, (GfxRect{41, 62, 639, 479}));
}

TEST(GfxClip, DrawingOffTheScreenIsSafe) {
    GfxFixture f;
    GfxSetPenColor(f.gfx, 9);
    GfxMoveTo(f.gfx, -500, -400);
    GfxLineTo(f.gfx, 2000, 900);
    GfxPlotPoint(f.gfx, -1, 348);
    // The rectangle is 60001 pixels wide, more than a signed 16-bit coordinate can count, so its
    // size has to be worked out in a wider type.
    GfxPaintRect(f.gfx, GfxRect{-30000, -30000, 30000, 30000});
    GfxInvertRect(f.gfx, GfxRect{700, 340, 800, 400});
    GfxFrameRect(f.gfx, GfxRect{-10, -10, 730, 360});
    GfxFrameOval(f.gfx, GfxRect{-100, -50, 800, 400});
    GfxMoveTo(f.gfx, 715, 2);
    GfxDrawString(f.gfx, "XYZ");
    GfxMoveTo(f.gfx, -4, 350);
    GfxDrawString(f.gfx, "XYZ");
    const GfxPoint points[] = {{-50, -50}, {800, -20}, {300, 500}};
    const GfxPolygonHeader header{0, 2, GfxRect{-50, -50, 800, 500}};
    GfxErasePolygon(f.gfx, 1, &header, points);
    const Surface before = f.Page();
    // A clip wholly off the screen must come out as empty. Limiting it to the screen carelessly
    // could leave an edge row or column open, which the paint below would change.
    GfxSetClipRect(f.gfx, GfxRect{800, 400, 900, 500});
    GfxPaintRect(f.gfx, GfxRect{0, 0, 719, 347});
    EXPECT_TRUE(Differences(before, f.Page()).empty());
}

// The header names points 1 to 6, last one included, so the stray (99, 99) in front must play no
// part. The outline itself is erased too: (30, 20) changes, while (25, 30), in the notch of the L,
// keeps its 5.
TEST(GfxPolygon, FillsAnLShapeAndNothingElse) {
    GfxFixture f(DisplayKind::Colour720x348, 5);
    GfxSetBackColor(f.gfx, 0);
    const GfxPoint points[] = {{99, 99}, {10, 10}, {30, 10}, {30, 20},
                               {20, 20}, {20, 40}, {10, 40}};
    const GfxPolygonHeader header{1, 6, GfxRect{10, 10, 30, 40}};
    GfxErasePolygon(f.gfx, 1, &header, points);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            const bool inL = (x >= 10 && x <= 30 && y >= 10 && y <= 20) ||
                             (x >= 10 && x <= 20 && y >= 10 && y <= 40);
            ASSERT_EQ(f.At(x, y), inL ? 0 : 5) << x << "," << y;
        }
    }
}

// Points 0 to 3 make the square and 4 to 6 the triangle, each closed on itself. (7, 2) would
// change if an edge joined the two, and (10, 4) if the triangle's bounding rectangle were filled.
TEST(GfxPolygon, ErasesSeveralPolygonsFromOnePointArray) {
    GfxFixture f(DisplayKind::Colour720x348, 5);
    GfxSetBackColor(f.gfx, 1);
    const GfxPoint points[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {10, 0}, {14, 0}, {12, 4}};
    const GfxPolygonHeader headers[] = {{0, 3, GfxRect{0, 0, 4, 4}}, {4, 6, GfxRect{10, 0, 14, 4}}};
    GfxErasePolygon(f.gfx, 2, headers, points);
    EXPECT_EQ(f.At(4, 4), 1);
    EXPECT_EQ(f.At(12, 2), 1);
    EXPECT_EQ(f.At(7, 2), 5);
    EXPECT_EQ(f.At(10, 4), 5);
}

// Four bytes come first, then rows padded to whole bytes. Ten colour pixels take 5 bytes and
// eleven take 6; ten monochrome pixels take 2 and eight take 1. The full screen needs 125284
// bytes, more than 16 bits can count.
TEST(GfxImages, SizeCountsFourOrOneBitsPerPixel) {
    struct Case {
        DisplayKind kind;
        GfxRect rect;
        int32_t bytes;
    };
    const Case cases[] = {
        {DisplayKind::Colour720x348, {10, 10, 19, 12}, 4 + 5 * 3},
        {DisplayKind::Colour720x348, {10, 10, 20, 12}, 4 + 6 * 3},
        {DisplayKind::Mono720x348, {10, 10, 19, 12}, 4 + 2 * 3},
        {DisplayKind::Mono720x348, {10, 10, 17, 10}, 4 + 1},
        {DisplayKind::Colour720x348, {0, 0, 719, 347}, 4 + 360 * 348},
    };
    for (const Case& c : cases) {
        GfxFixture f(c.kind);
        EXPECT_EQ(GfxImageSize(f.gfx, c.rect), c.bytes);
    }
}

TEST(GfxImages, SavedAreaComesBackWhereItIsRestored) {
    for (DisplayKind kind : {DisplayKind::Colour720x348, DisplayKind::Mono720x348}) {
        GfxFixture f(kind);
        f.FillNoise();
        // Cuts the noise to colours the display has. A monochrome image keeps one bit per pixel,
        // so higher bits could not come back and the comparison would fail.
        for (uint8_t& p : f.Page().pixels) {
            p &= static_cast<uint8_t>(f.gfx.model.maxColor);
        }
        const Surface before = f.Page();
        const GfxRect area{13, 7, 61, 30};
        std::vector<uint8_t> buffer(static_cast<size_t>(GfxImageSize(f.gfx, area)));
        GfxSaveImage(f.gfx, area, buffer.data());
        GfxEraseRect(f.gfx, GfxRect{0, 0, 719, 347});
        GfxRestoreImage(f.gfx, area, buffer.data());
        for (int y = 0; y < 348; ++y) {
            for (int x = 0; x < 720; ++x) {
                const bool inside = x >= 13 && x <= 61 && y >= 7 && y <= 30;
                ASSERT_EQ(f.At(x, y), inside ? before.At(x, y) : 0) << x << "," << y;
            }
        }
        // Same 49 by 24 size in another place: the image is not tied to where it was saved.
        GfxRestoreImage(f.gfx, GfxRect{100, 200, 148, 223}, buffer.data());
        EXPECT_EQ(f.At(100, 200), before.At(13, 7));
        EXPECT_EQ(f.At(148, 223), before.At(61, 30));
    }
}

// Only 20 by 18 pixels of this area are on the screen, but the buffer is sized for the whole of
// it. Saving and restoring must skip the rest and still keep the visible part in its place.
TEST(GfxImages, AreasPartlyOffTheScreenStayInsideTheirBuffer) {
    GfxFixture f;
    f.FillNoise();
    const Surface before = f.Page();
    const GfxRect area{700, 330, 740, 360};
    std::vector<uint8_t> buffer(static_cast<size_t>(GfxImageSize(f.gfx, area)));
    GfxSaveImage(f.gfx, area, buffer.data());
    GfxSetBackColor(f.gfx, 0);
    GfxEraseRect(f.gfx, area);
    GfxRestoreImage(f.gfx, area, buffer.data());
    EXPECT_TRUE(Differences(before, f.Page()).empty());
    // A larger rectangle than was saved restores only what the image holds.
    GfxRestoreImage(f.gfx, GfxRect{0, 0, 719, 347}, buffer.data());
    EXPECT_EQ(f.At(0, 0), before.At(700, 330));
    // The image is 41 columns wide, 700 to 740, so column 40 is the last it can fill and column 41
    // keeps what the page had.
    EXPECT_EQ(f.At(41, 0), before.At(41, 0));
}

TEST(GfxState, SaveAndRestoreKeepPenModesAndClip) {
    GfxFixture f;
    GfxMoveTo(f.gfx, 12, 34);
    GfxSetPenColor(f.gfx, 3);
    GfxSetTextMode(f.gfx, kModeInvert);
    GfxSetClipRect(f.gfx, GfxRect{1, 2, 3, 4});
    GfxStateBuffer saved;
    GfxSaveState(f.gfx, saved);
    // Everything set before the save gets another value here, so the checks pass only if the
    // restore really brings the old ones back.
    GfxMoveTo(f.gfx, 0, 0);
    GfxSetPenColor(f.gfx, 9);
    GfxSetTextMode(f.gfx, kModeReplace);
    GfxSetClipRect(f.gfx, GfxRect{0, 0, 719, 347});
    GfxRestoreState(f.gfx, saved);
    EXPECT_EQ(GfxGetPenX(f.gfx), 12);
    EXPECT_EQ(GfxGetPenY(f.gfx), 34);
    EXPECT_EQ(f.gfx.state.penColor, 3);
    EXPECT_EQ(f.gfx.state.textMode, kModeInvert);
    EXPECT_EQ(f.gfx.state.clip, (GfxRect{1, 2, 3, 4}));
}

// A key pressed while capture is off is not reported but not lost either. Once capture is on, the
// posted event comes first although 'a' was pressed before it, and then the live keys in order.
// The key word has the character in its low byte and the scan code above it: 97 + 30 * 256 = 7777.
TEST(GfxEvents, LiveKeysWaitWhileCaptureIsOff) {
    GfxFixture f;
    f.host.PushKey('a', 30);
    GfxEvent e;
    EXPECT_EQ(GfxReadEvent(f.gfx, 0, e), 0);
    GfxPostEvent(f.gfx, GfxEvent{'p', 25, 7});
    GfxSetEventCapture(f.gfx, 1);
    f.host.PushKey('b', 48);
    ASSERT_EQ(GfxReadEvent(f.gfx, 0, e), 1);
    EXPECT_EQ(e.charCode, 'p');
    EXPECT_EQ(e.stamp, 7);
    ASSERT_EQ(GfxReadEvent(f.gfx, 0, e), 1);
    EXPECT_EQ(e.KeyWord(), 'a' | (30 << 8));
    ASSERT_EQ(GfxReadEvent(f.gfx, 0, e), 1);
    EXPECT_EQ(e.charCode, 'b');
    EXPECT_EQ(GfxReadEvent(f.gfx, 0, e), 0);
}

// Capture is never turned on here: posted events do not depend on it. Their words run from 1000 to
// 1199, so a lost or swapped event shows at once.
TEST(GfxEvents, PostedEventsAreReadInOrder) {
    GfxFixture f;
    for (int i = 0; i < 200; ++i) {
        GfxPostEvent(f.gfx, GfxEvent::FromKeyWord(static_cast<uint16_t>(1000 + i), 0));
    }
    GfxEvent e;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(GfxReadEvent(f.gfx, 1, e), 1);
        ASSERT_EQ(e.KeyWord(), 1000 + i);
    }
    EXPECT_EQ(GfxReadEvent(f.gfx, 0, e), 0);
}

TEST(GfxEvents, AFullQueueDropsNewEvents) {
    GfxFixture f;
    for (size_t i = 0; i < kEventQueueCapacity + 10; ++i) {
        GfxPostEvent(f.gfx, GfxEvent::FromKeyWord(static_cast<uint16_t>(i), 0));
    }
    GfxEvent e;
    size_t read = 0;
    while (GfxReadEvent(f.gfx, 0, e) == 1) {
        // The words count up from 0, so this shows that the oldest events are kept and the ten
        // posted to the full queue are the ones missing.
        ASSERT_EQ(e.KeyWord(), read);
        ++read;
    }
    EXPECT_EQ(read, kEventQueueCapacity);
}

// The stamp has 16 bits, so tick 70000 comes out as 4464. A poll that finds nothing must also
// clear the old character and scan code, or a caller could take them for a key.
TEST(GfxEvents, PollingStampsTheCurrentTick) {
    GfxFixture f;
    f.host.AdvanceTicks(70000);
    GfxEvent e{1, 2, 3};
    EXPECT_EQ(GfxReadEvent(f.gfx, 0, e), 0);
    EXPECT_EQ(e.charCode, 0);
    EXPECT_EQ(e.scanCode, 0);
    EXPECT_EQ(e.stamp, 70000 & 0xFFFF);
    EXPECT_GT(f.host.refreshes, 0);
}

TEST(GfxEvents, WaitingIdlesUntilAKeyComes) {
    GfxFixture f;
    GfxSetEventCapture(f.gfx, 1);
    f.host.PushKey(13, 28, 3);
    GfxEvent e;
    ASSERT_EQ(GfxReadEvent(f.gfx, 1, e), 1);
    EXPECT_EQ(e.charCode, 13);
    EXPECT_EQ(e.stamp, 3);
    EXPECT_GT(f.host.idles, 0);
    // With no key left the fake host throws, so a wait that would never end fails or passes the
    // test at once and does not hang it.
    EXPECT_THROW(GfxReadEvent(f.gfx, 1, e), KeysExhausted);
}

TEST(GfxEvents, StoppedEventsTakeNoLiveKeys) {
    GfxFixture f;
    GfxSetEventCapture(f.gfx, 1);
    GfxStopEvents(f.gfx);
    f.host.PushKey('x');
    GfxEvent e;
    EXPECT_EQ(GfxReadEvent(f.gfx, 0, e), 0);
    // The key is still in the host's own queue: a stopped reader must leave it there and not take
    // it and drop it.
    EXPECT_EQ(f.host.keys.size(), 1u);
}

TEST(GfxFont, SymbolGlyphsAreDrawnAndDistinct) {
    const uint8_t codes[] = {0x12, 0x18, 0x19, 0xF8, 0xFA, 0xFB, 0xFD, 'A'};
    std::set<std::vector<uint8_t>> shapes;
    for (uint8_t code : codes) {
        std::vector<uint8_t> rows;
        for (int row = 0; row < kGlyphHeight; ++row) {
            rows.push_back(GlyphRow(code, row));
        }
        EXPECT_NE(rows, std::vector<uint8_t>(kGlyphHeight, 0)) << int{code};
        // Equal shapes collapse in the set, so its size matches the number of codes only if no two
        // glyphs are alike.
        shapes.insert(rows);
    }
    EXPECT_EQ(shapes.size(), std::size(codes));
    for (int row = 0; row < kGlyphHeight; ++row) {
        EXPECT_EQ(GlyphRow(0, row), 0);
    }
}

TEST(GfxFont, CapitalsSitOnTheBaselineRow) {
    for (uint8_t code : {'A', 'E', 'H', 'Z'}) {
        EXPECT_NE(GlyphRow(code, kBaselineRow), 0) << code;
        EXPECT_EQ(GlyphRow(code, kBaselineRow + 1), 0) << code;
    }
    EXPECT_NE(GlyphRow('g', kBaselineRow + 2), 0);  // descenders below it
}

// On nine-pixel cells the line character 0xC4 repeats its eighth column in the ninth, so that
// neighbouring cells join up. Letters and the shade 0xB2 leave the ninth column blank.
TEST(GfxFont, OnlyLineDrawingFillsTheNinthColumn) {
    int lineRows = 0;
    for (int row = 0; row < kGlyphHeight; ++row) {
        EXPECT_EQ(GlyphPixel(0xC4, row, 8, 9), GlyphPixel(0xC4, row, 7, 9)) << row;
        lineRows += GlyphPixel(0xC4, row, 8, 9) ? 1 : 0;
        EXPECT_FALSE(GlyphPixel('A', row, 8, 9)) << row;
        EXPECT_FALSE(GlyphPixel(0xDB, row, 8, 8)) << row;  // no ninth column on 8-pixel cells
        EXPECT_FALSE(GlyphPixel(0xB0 + 2, row, 8, 9)) << row;
    }
    // An empty glyph would pass the column comparison above, so at least one row must really be
    // drawn.
    EXPECT_GT(lineRows, 0);
}

}  // namespace
