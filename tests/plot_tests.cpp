/*
 * Tests the drawing of the plot: the dots of the traces, their replacement during a running scan,
 * and the axes with ticks, labels and origin texts. A fixture sets scan state and ranges, calls
 * the drawing routines and then reads the result back in two ways, as pixels of page 0 and as the
 * strings recorded by the fake host. Where texts overlap or regions are redrawn, the expected
 * pixels come from drawing the same text alone on a second fixture. Most checks run on both the
 * 720x348 and the 640x480 display, whose device pixels are reached from layout coordinates with
 * GfxRectToDevice.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "display/axis_labels.h"
#include "display/channels.h"
#include "display/plot.h"
#include "frame/screen/screen.h"
#include "frame/state/screen_layout.h"
#include "tests/support/screen_program.h"

namespace {

// A program with a screen, plus helpers to fill in scan data and to read pixels. Axes are numbered
// 1 for left, 2 for right and 3 for x, while the axis arrays of the scan start at 0.
struct PlotFixture : ScreenProgram {
    explicit PlotFixture(DisplayKind kind = DisplayKind::Colour720x348) : ScreenProgram(kind) {}
    PlotFixture(DisplayKind kind, int16_t background) : ScreenProgram(kind) {
        // Sets the screen up with another background colour, for the tests that must hold on more
        // than one background.
        SetUpScreen(p, [background](ColourTable& c) { c.background = background; });
    }

    Surface& Page() { return gfx.pages[0]; }
    int Pen(int role) const { return p.colours.pens[role]; }
    // Points 1 .. n complete, x values 1 .. n in an x range of 0 to 10, left axis A and right
    // axis B each in a range of 0 to 100.
    void Points(int n) {
        // The order is left, right, x, matching axes 1 to 3.
        p.scan.axisChannel = {kChannelA, kChannelB, kChannelIndex};
        p.scan.scanRunning = true;
        p.scan.pointsPerScan = 50;
        // The current point is the one being counted, so n + 1 makes points 1 to n complete.
        p.scan.currentPoint = static_cast<int16_t>(n + 1);
        p.scan.axisMin = {0.0f, 0.0f, 0.0f};
        p.scan.axisSpan = {100.0f, 100.0f, 10.0f};
        // A rises by 10 per point while B falls by 10: point 2 has 20 and 70. They would meet at
        // 4.5, between two points, so no dot of one trace hides a dot of the other and the pixel
        // counts in the tests are exact.
        for (int i = 1; i <= n; ++i) {
            p.data.countsA[i] = 10 * i;
            p.data.countsB[i] = 90 - 10 * i;
            // Dots are placed from the trace values, not from the counts, so the counts must be
            // stored there before anything is drawn.
            StorePointValues(p.scan, p.data, p.traces, i);
        }
    }
    int CountInInterior(int colour) {
        // The corners of a GfxRect are both inside it, hence the loops up to and including x1 and
        // y1.
        const GfxRect& r = p.screen.plotInterior;
        int n = 0;
        for (int y = r.y0; y <= r.y1; ++y) {
            for (int x = r.x0; x <= r.x1; ++x) {
                n += Page().At(x, y) == colour;
            }
        }
        return n;
    }
    uint8_t At(GfxPoint d) { return Page().At(d.x, d.y); }
    // Takes the axis number from 1 to 3. The upper end of the range is min + span.
    void SetRange(int axis, float min, float span) {
        p.scan.axisMin[axis - 1] = min;
        p.scan.axisSpan[axis - 1] = span;
    }
    // The device pixels in `colour`.
    std::vector<GfxPoint> PixelsIn(int colour) {
        // The pixels are collected row by row from the top, so two lists of the same ink compare
        // equal without sorting.
        std::vector<GfxPoint> found;
        for (int y = 0; y < Page().height; ++y) {
            for (int x = 0; x < Page().width; ++x) {
                if (Page().At(x, y) == colour) {
                    found.push_back(GfxPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
                }
            }
        }
        return found;
    }
    // Drawing routines hand back pen 0, replace mode, the whole screen and layout coordinates.
    void ExpectRestored() {
        // A routine that left its own pen, mode, clip or coordinate system behind would spoil
        // whatever is drawn next.
        EXPECT_EQ(gfx.state.penColor, Pen(0));
        EXPECT_EQ(gfx.state.penMode, kModeReplace);
        EXPECT_EQ(gfx.state.clip, p.screen.screen);
        EXPECT_EQ(gfx.state.layoutActive, p.frame.layoutScaled);
    }
};

TEST(PlotDots, ValuesOutsideTheRangesLandOnTheEdges) {
    PlotFixture f;
    f.Points(1);
    const GfxRect r = f.p.screen.plotInterior;
    ASSERT_EQ(r, (GfxRect{48, 46, 671, 299}));
    struct Case {
        float x, y;
        GfxPoint dot;
    };
    // The interior spans 623 columns and 253 rows between its edge pixels. In the range 0 to 10, x
    // 5 lies at 48 + 311.5, column 359; in the range 0 to 100, y 50 lies at 299 - 126.5, row 172.
    // Values beyond a range are held to the nearest edge, each direction on its own.
    const Case cases[] = {
        {5.0f, 1000.0f, {359, 46}},  // above the range: the top edge
        {5.0f, -3.0f, {359, 299}},   // below it: the bottom edge
        {50.0f, 50.0f, {671, 172}},  // right of the x range
        {-1.0f, 100.0f, {48, 46}},
    };
    for (const Case& c : cases) {
        // The first index is the axis, the second the point, so this moves point 1 along x and the
        // next line moves it along the left axis.
        f.p.traces.values[3][1] = c.x;
        f.p.traces.values[1][1] = c.y;
        EXPECT_EQ(DotPosition(f.p, 1, 1), c.dot) << c.x << " " << c.y;
    }
    f.p.traces.values[3][1] = 5.0f;
    f.p.traces.values[1][1] = 1000.0f;
    // DotPosition was checked by itself above; this shows that the drawing uses the held position
    // too, instead of dropping the dot.
    RedrawTraces(f.p);
    EXPECT_EQ(f.Page().At(359, 46), f.Pen(1));
}

TEST(PlotDots, RedrawTracesDrawsOneDotPerPointPerShownAxis) {
    for (DisplayKind kind : {DisplayKind::Colour720x348, DisplayKind::Colour640x480}) {
        PlotFixture f(kind);
        f.Points(7);
        std::fill(f.Page().pixels.begin(), f.Page().pixels.end(), 5);  // old picture
        RedrawTraces(f.p);
        EXPECT_EQ(f.CountInInterior(f.Pen(1)), 7);
        EXPECT_EQ(f.CountInInterior(f.Pen(2)), 7);
        EXPECT_EQ(f.CountInInterior(5), 0);  // the interior was erased
        for (int i = 1; i <= 7; ++i) {
            EXPECT_EQ(f.At(DotPosition(f.p, i, 1)), f.Pen(1)) << i;
            EXPECT_EQ(f.At(DotPosition(f.p, i, 2)), f.Pen(2)) << i;
        }
        // The frame around the interior is left alone.
        const GfxRect r = f.p.screen.plotInterior;
        // This is the frame's corner, one pixel outside the interior. It still has the old
        // picture's colour, since the redraw may erase the interior alone.
        EXPECT_EQ(f.Page().At(r.x0 - 1, r.y0 - 1), 5);
        f.ExpectRestored();

        // With no channel on the right axis its seven dots must go and the left axis' seven must
        // stay.
        f.p.scan.axisChannel[1] = kChannelNull;
        RedrawTraces(f.p);
        EXPECT_EQ(f.CountInInterior(f.Pen(1)), 7);
        EXPECT_EQ(f.CountInInterior(f.Pen(2)), 0);
    }
}

// In the first scan the dot at the old place is left standing; from the second scan on, the
// point's earlier dot is taken away when the new one is drawn.
TEST(PlotLive, LaterPassesReplaceTheEarlierDot) {
    struct Case {
        int scan;
        bool oldDotRemains;
    };
    for (const Case c : {Case{1, true}, Case{2, false}, Case{3, false}}) {
        PlotFixture f(DisplayKind::Colour640x480);
        f.Points(3);
        RedrawTraces(f.p);
        // The position has to be noted now, because DotPosition works from the stored values,
        // which change below.
        const GfxPoint before = DotPosition(f.p, 2, 1);
        ASSERT_EQ(f.At(before), f.Pen(1));

        f.p.scan.currentScan = static_cast<int16_t>(c.scan);
        // The live point begins while the stored values are still the old ones, and finishes after
        // the new ones are stored. Storing them first would lose the place of the earlier dot.
        BeginLivePoint(f.p, 2);
        // A goes from 20 to 60, so its dot moves up. B goes from 70 to 110, past its range, and
        // its dot lands on the top edge.
        f.p.data.countsA[2] += 40;
        f.p.data.countsB[2] += 40;
        StorePointValues(f.p.scan, f.p.data, f.p.traces, 2);
        FinishLivePoint(f.p, 2);

        const GfxPoint after = DotPosition(f.p, 2, 1);
        ASSERT_NE(after, before);
        EXPECT_EQ(f.At(after), f.Pen(1)) << c.scan;
        EXPECT_EQ(f.At(DotPosition(f.p, 2, 2)), f.Pen(2)) << c.scan;
        EXPECT_EQ(f.At(before) == f.Pen(1), c.oldDotRemains) << c.scan;
        // Three points give three dots, and a fourth if the earlier dot remains. The count also
        // catches a neighbouring dot erased by mistake.
        EXPECT_EQ(f.CountInInterior(f.Pen(1)), c.oldDotRemains ? 4 : 3) << c.scan;
        f.ExpectRestored();
    }
}

TEST(PlotAxis, LabelsTicksAndAnnotationsInTheAxisColour) {
    PlotFixture f;
    f.p.scan.axisMin[0] = 0.0f;
    f.p.scan.axisSpan[0] = 1000.0f;
    DrawAxis(f.p, 1);
    // Place, text and colour must match in one recorded string; a right text in another axis' pen
    // does not count.
    auto drawn = [&](int x, int y, const std::string& text) {
        return std::any_of(f.host.strings.begin(), f.host.strings.end(), [&](const auto& s) {
            return s.x == x && s.y == y && s.text == text && s.colour == f.Pen(1);
        });
    };
    // From 0 to 1000 the labels count hundreds: "1" to "9", with a raised 2 beside "x10". The
    // value 100 lies a tenth of the way up, 25.3 rows above 299, which puts its tick on row 274
    // and its label at 278.
    EXPECT_TRUE(drawn(32, 278, "1"));
    EXPECT_TRUE(drawn(32, 76, "9"));
    EXPECT_TRUE(drawn(22, 35, " 2"));
    EXPECT_TRUE(drawn(0, 42, "x10"));
    // Nineteen blanks are as long as an origin text such as "Origin = 1.0000E+03", so they cover
    // one left from an earlier range.
    EXPECT_TRUE(drawn(1, 343, std::string(19, ' ')));
    for (int x = 42; x <= 47; ++x) {
        EXPECT_EQ(f.Page().At(x, 274), f.Pen(1)) << x;
    }
    EXPECT_NE(f.Page().At(44, 299), f.Pen(1));  // no tick at the lower end
    f.ExpectRestored();
}

// The pixels `text` sets when it is drawn alone at `at` in the pen of `axis` on a blank screen.
std::vector<GfxPoint> InkOf(DisplayKind kind, int16_t background, int axis, GfxPoint at,
                            const std::string& text) {
    // A separate fixture keeps the reference ink apart from the picture under test. It must have
    // the same display and background, or the pixels and pens would not be comparable.
    PlotFixture alone(kind, background);
    SetPen(alone.p, AxisPen(axis));
    GfxMoveTo(alone.gfx, at.x, at.y);
    GfxDrawString(alone.gfx, text.c_str());
    return alone.PixelsIn(alone.Pen(axis));
}

TEST(PlotAxis, RaisedExponentAndTimesTenKeepEveryStroke) {
    // 1000 to 1001 is labelled in tenths above an origin: "x10" with a raised -1, whose minus
    // sign lies just above the "0" of "x10" and within its character cell.
    for (DisplayKind kind : {DisplayKind::Colour720x348, DisplayKind::Colour640x480}) {
        for (int16_t background : {0, 1}) {
            for (int axis = 1; axis <= 3; ++axis) {
                SCOPED_TRACE(testing::Message()
                             << "display " << static_cast<int>(kind) << " background " << background
                             << " axis " << axis);
                PlotFixture f(kind, background);
                f.SetRange(axis, 1000.0f, 1.0f);
                DrawAxis(f.p, axis);
                const AxisLabels labels = ComputeAxisLabels(axis, 1000.0f, 1.0f);
                ASSERT_EQ(labels.powerText, "-1");
                const GfxPoint timesTen = AxisConstantsOf(axis).powerAt;
                // The minus is drawn by itself as well, at the place where the power text begins,
                // because it is the stroke that the cell of "x10" would wipe out.
                const std::vector<GfxPoint> minus =
                    InkOf(kind, background, axis, labels.powerTextAt, "-");
                const std::vector<GfxPoint> power =
                    InkOf(kind, background, axis, labels.powerTextAt, labels.powerText);
                const std::vector<GfxPoint> x10 = InkOf(kind, background, axis, timesTen, "x10");
                // With no ink the loop below would check nothing and pass.
                ASSERT_FALSE(minus.empty());
                for (const auto* ink : {&minus, &power, &x10}) {
                    for (GfxPoint d : *ink) {
                        EXPECT_EQ(f.At(d), f.Pen(axis)) << d.x << "," << d.y;
                    }
                }
                // ExpectRestored does not look at the text mode, so it is checked here.
                EXPECT_EQ(f.gfx.state.textMode, kModeReplace);
                f.ExpectRestored();
            }
        }
    }
}

// The last origin text (or its blanks) drawn in the pen of `axis`.
std::optional<FakeHost::DrawnString> OriginTextOf(const PlotFixture& f, int axis) {
    // The host keeps every string in the order drawn, so the search runs to the end and the latest
    // match wins. The three origin texts share one line; the pen colour tells whose text it is.
    // The result is empty if the axis has drawn none.
    std::optional<FakeHost::DrawnString> found;
    for (const auto& s : f.host.strings) {
        const bool origin =
            s.text.starts_with("Origin") || s.text.find_first_not_of(' ') == std::string::npos;
        if (origin && s.y == AxisConstantsOf(axis).originAt.y && s.colour == f.Pen(axis)) {
            found = s;
        }
    }
    return found;
}

TEST(PlotAxis, OriginTextsStayOnTheScreenAndClearOfEachOther) {
    struct Case {
        float min;
        const char* text;
    };
    // Both texts are 19 characters long, as the minus sign takes the place of a blank. The range
    // -1001 to -1000 names -1000 as its origin, which is its upper end and not its minimum.
    const Case cases[] = {{1000.0f, "Origin = 1.0000E+03"}, {-1001.0f, "Origin =-1.0000E+03"}};
    for (DisplayKind kind : {DisplayKind::Colour720x348, DisplayKind::Colour640x480}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "display " << static_cast<int>(kind) << " " << c.min);
            PlotFixture f(kind);
            // The x axis comes first here; RedrawingTheXAxisKeepsTheOtherAxesOriginTexts covers
            // the case where it is redrawn after the others.
            for (int axis : {3, 1, 2}) {
                f.SetRange(axis, c.min, 1.0f);
                DrawAxis(f.p, axis);
            }
            const auto left = OriginTextOf(f, 1);
            const auto right = OriginTextOf(f, 2);
            const auto x = OriginTextOf(f, 3);
            ASSERT_TRUE(left && right && x);
            // Positions and widths are in layout units, in which both displays are 720 wide. With
            // the x text starting near 370 and the right one ending at 720, the two fit side by
            // side only if each is at most about 175 wide.
            const int width = GfxStringWidth(f.gfx, c.text);
            for (const auto* t : {&*left, &*right, &*x}) {
                EXPECT_EQ(t->text, c.text);
                EXPECT_GE(t->x, 0);
                EXPECT_LE(t->x + width, 720) << t->x;
            }
            // At their own positions (as far as the mapped display's pixels allow).
            EXPECT_NEAR(left->x, 1, 1);
            EXPECT_NEAR(x->x, 370, 1);
            EXPECT_EQ(right->x + width, 720) << "the right axis' text ends at the screen's edge";
            EXPECT_LE(x->x + width, right->x) << "the x axis' text ends before it";
            // Every stroke of the right axis' text is on the screen.
            const GfxPoint at{static_cast<int16_t>(right->x), static_cast<int16_t>(right->y)};
            const std::vector<GfxPoint> ink = InkOf(kind, 0, 2, at, c.text);
            for (GfxPoint d : ink) {
                EXPECT_EQ(f.At(d), f.Pen(2)) << d.x << "," << d.y;
            }

            // A range without an origin blanks the text: nothing of it stays beside the plot.
            f.SetRange(2, 0.0f, 1000.0f);
            DrawAxis(f.p, 2);
            EXPECT_EQ(OriginTextOf(f, 2)->text, std::string(19, ' '));
            for (GfxPoint d : ink) {
                EXPECT_EQ(f.At(d), f.p.colours.background) << d.x << "," << d.y;
            }
        }
    }
}

// The device pixels in `colour` on the line of the origin texts.
std::vector<GfxPoint> OriginLineInk(PlotFixture& f, int colour) {
    // The bottom 16 rows of the layout. GfxRectToDevice changes the rectangle in place, so that
    // afterwards it can be compared with device pixels on either display.
    GfxRect line{0, 332, 719, 347};
    GfxRectToDevice(f.gfx, line);
    std::vector<GfxPoint> ink;
    for (GfxPoint d : f.PixelsIn(colour)) {
        if (d.y >= line.y0 && d.y <= line.y1) {
            ink.push_back(d);
        }
    }
    return ink;
}

TEST(PlotAxis, RedrawingTheXAxisKeepsTheOtherAxesOriginTexts) {
    // The x axis' region runs the full width of the screen under the left and right axes'
    // origin texts.
    for (DisplayKind kind : {DisplayKind::Colour720x348, DisplayKind::Colour640x480}) {
        // With a channel the x axis' region is erased and labelled again, without one it is just
        // erased. Both must spare the neighbours' texts.
        for (int16_t xChannel : {kChannelIndex, kChannelNull}) {
            SCOPED_TRACE(testing::Message()
                         << "display " << static_cast<int>(kind) << " x channel " << xChannel);
            PlotFixture f(kind);
            f.p.scan.axisChannel = {kChannelA, kChannelB, xChannel};
            f.p.scan.pointsPerScan = 100;
            f.SetRange(1, 1000.0f, 1.0f);
            // Ranges far from zero and narrow are what make an axis show an origin text, so both
            // vertical axes get one.
            f.SetRange(2, -2001.0f, 2.0f);
            DrawAxis(f.p, 1);
            DrawAxis(f.p, 2);
            const std::vector<GfxPoint> left = OriginLineInk(f, f.Pen(1));
            const std::vector<GfxPoint> right = OriginLineInk(f, f.Pen(2));
            // Comparing with the text drawn alone makes sure that the reference itself is whole
            // before the x axis is touched.
            ASSERT_EQ(left, InkOf(kind, 0, 1, AxisConstantsOf(1).originAt, "Origin = 1.0000E+03"));
            ASSERT_FALSE(right.empty());

            // The x axis can be redrawn in two ways, by rescaling it and by applying a range that
            // was set before. Each is checked against the same ink.
            RescaleAxis(f.p, 3);
            EXPECT_EQ(OriginLineInk(f, f.Pen(1)), left);
            EXPECT_EQ(OriginLineInk(f, f.Pen(2)), right);
            f.SetRange(3, 1.0f, 50.0f);
            ApplyRange(f.p, 3);
            EXPECT_EQ(OriginLineInk(f, f.Pen(1)), left);
            EXPECT_EQ(OriginLineInk(f, f.Pen(2)), right);
            f.ExpectRestored();
        }
    }
}

// Erasing the axis' own region is not enough here, since part of its text lies outside that region
// and would stay on the screen.
TEST(PlotAxis, AnAxisLosingItsChannelLosesAllOfItsOriginText) {
    // The origin texts reach beyond their axes' regions into the x axis' region.
    for (int axis : {1, 2}) {
        SCOPED_TRACE(axis);
        PlotFixture f;
        f.SetRange(axis, 1000.0f, 1.0f);
        DrawAxis(f.p, axis);
        // The text must be there first, or its absence at the end would prove nothing.
        ASSERT_FALSE(OriginLineInk(f, f.Pen(axis)).empty());
        f.p.scan.axisChannel[static_cast<size_t>(axis - 1)] = kChannelNull;
        RescaleAxis(f.p, axis);
        EXPECT_TRUE(OriginLineInk(f, f.Pen(axis)).empty());
    }
}

// How many pixels the glyph of `c` sets.
size_t GlyphInk(DisplayKind kind, char c) {
    // Only the number of pixels is used, so the place, the axis and the background are free to
    // choose, as long as the glyph is whole on the screen.
    return InkOf(kind, 0, 1, GfxPoint{100, 100}, std::string(1, c)).size();
}

TEST(PlotAxis, VerticalAxisLabelsStandClearOfTheirTicks) {
    // From -1.15 to -1.0 the labels are five characters wide, "-1.14" to "-1.02".
    for (DisplayKind kind : {DisplayKind::Colour720x348, DisplayKind::Colour640x480}) {
        for (int axis : {1, 2}) {
            SCOPED_TRACE(testing::Message()
                         << "display " << static_cast<int>(kind) << " axis " << axis);
            PlotFixture f(kind);
            // The range ends at -1.0, and its negative labels with two decimals are wide enough to
            // run into the ticks if placed too close.
            f.SetRange(axis, -1.15f, 0.15f);
            DrawAxis(f.p, axis);
            const AxisLabels labels = ComputeAxisLabels(axis, -1.15f, 0.15f);
            ASSERT_EQ(labels.labels.front().text, "-1.14");
            const int line = AxisConstantsOf(axis).tickLine;
            for (const AxisLabel& label : labels.labels) {
                SCOPED_TRACE(label.text);
                // The tick as a rectangle one row high, both ends included, turned into device
                // pixels so that the loop works on either display.
                GfxRect tick{static_cast<int16_t>(line), static_cast<int16_t>(label.pixel),
                             static_cast<int16_t>(line + kTickLength),
                             static_cast<int16_t>(label.pixel)};
                GfxRectToDevice(f.gfx, tick);
                for (int x = tick.x0; x <= tick.x1; ++x) {
                    EXPECT_EQ(f.Page().At(x, tick.y0), f.Pen(axis)) << "tick at " << x;
                }
                // The tick's outer end is followed by background, and every stroke of the label
                // lies beyond it on the screen.
                const int beyond = axis == 1 ? tick.x0 - 1 : tick.x1 + 1;
                EXPECT_EQ(f.Page().At(beyond, tick.y0), f.p.colours.background);
                size_t expected = 0;
                // The glyphs' ink added up is what the label must show. A stroke that is cut off,
                // overlaps another or touches the tick's columns makes the count on the screen too
                // small.
                for (char c : label.text) {
                    expected += GlyphInk(kind, c);
                }
                size_t found = 0;
                for (GfxPoint d : f.PixelsIn(f.Pen(axis))) {
                    // Ten rows either way take in this label but not its neighbours: even labels
                    // 0.02 apart are about 34 rows apart, 0.02 / 0.15 of 253.
                    const bool outside = axis == 1 ? d.x <= beyond : d.x >= beyond;
                    found += outside && std::abs(d.y - tick.y0) <= 10;
                }
                EXPECT_EQ(found, expected);
            }
        }
    }
}

// The pixels of the plot frame's outline, side by side.
std::vector<uint8_t> FramePixels(PlotFixture& f) {
    // A copy, because GfxRectToDevice changes its argument. The corners are collected twice, which
    // does no harm as both lists in a comparison are built alike.
    GfxRect frame = kPlotFrame;
    GfxRectToDevice(f.gfx, frame);
    std::vector<uint8_t> pixels;
    for (int x = frame.x0; x <= frame.x1; ++x) {
        pixels.push_back(f.Page().At(x, frame.y0));
        pixels.push_back(f.Page().At(x, frame.y1));
    }
    for (int y = frame.y0; y <= frame.y1; ++y) {
        pixels.push_back(f.Page().At(frame.x0, y));
        pixels.push_back(f.Page().At(frame.x1, y));
    }
    return pixels;
}

// The frame has to come first: the ticks begin on its line, and a frame drawn later would cover
// their first pixels.
void FrameAndDrawAxes(PlotFixture& f) {
    GfxFrameRect(f.gfx, kPlotFrame);
    for (int axis = 1; axis <= 3; ++axis) {
        DrawAxis(f.p, axis);
    }
}

TEST(PlotAxis, RelabellingLeavesNoTickOfAnEarlierRangeOnTheFrame) {
    // The ticks start on the frame, which the annotation regions leave out.
    const float spans[] = {100, 70, 45, 30, 13, 8.5f};
    for (DisplayKind kind : {DisplayKind::Colour720x348, DisplayKind::Colour640x480}) {
        for (int axis = 1; axis <= 3; ++axis) {
            SCOPED_TRACE(testing::Message()
                         << "display " << static_cast<int>(kind) << " axis " << axis);
            PlotFixture relabelled(kind);
            FrameAndDrawAxes(relabelled);
            for (float span : spans) {
                relabelled.SetRange(axis, 0, span);
                DrawAxis(relabelled.p, axis);
            }
            // The reference has seen just the last range, 8.5, so its frame holds no trace of the
            // others.
            PlotFixture once(kind);
            once.SetRange(axis, 0, spans[std::size(spans) - 1]);
            FrameAndDrawAxes(once);
            EXPECT_EQ(FramePixels(relabelled), FramePixels(once));

            // An axis that no longer shows a channel leaves no ticks at all.
            relabelled.p.scan.axisChannel[static_cast<size_t>(axis - 1)] = kChannelNull;
            // The former tick pixels on the frame must go back to the frame's own colour, as on a
            // plot that never had this channel.
            DrawAxis(relabelled.p, axis);
            PlotFixture none(kind);
            none.p.scan.axisChannel[static_cast<size_t>(axis - 1)] = kChannelNull;
            FrameAndDrawAxes(none);
            EXPECT_EQ(FramePixels(relabelled), FramePixels(none));
        }
    }
}

TEST(PlotAxis, AxisWithoutChannelIsErasedAndGetsNoTicks) {
    PlotFixture f;
    f.p.scan.axisSpan[0] = 1000.0f;
    DrawAxis(f.p, 1);
    // The axis must have a tick to lose; this one belongs to the value 100 of a range up to 1000.
    ASSERT_EQ(f.Page().At(44, 274), f.Pen(1));
    // The host's list only grows, so the number of strings drawn by the second call is the
    // difference from this size.
    const size_t stringsBefore = f.host.strings.size();

    f.p.scan.axisChannel[0] = kChannelNull;
    DrawAxis(f.p, 1);
    // Nothing but the blanks over an earlier origin text.
    ASSERT_EQ(f.host.strings.size(), stringsBefore + 1);
    EXPECT_EQ(f.host.strings.back().text, std::string(19, ' '));
    // Region 1: everything left of the plot frame below the menu strip.
    for (int y = 21; y < f.Page().height; ++y) {
        // Column 47 is the frame's left line and is not part of the region, so the check stops at
        // 46.
        for (int x = 0; x <= 46; ++x) {
            ASSERT_EQ(f.Page().At(x, y), f.p.colours.background) << x << "," << y;
        }
    }
    f.ExpectRestored();
}

TEST(PlotAxis, RedrawPlotFramesAndScalesTheXAxis) {
    PlotFixture f;
    f.p.scan.pointsPerScan = 100;  // before any scan: the x axis shows points 1 to 100
    RedrawPlot(f.p);
    // Points 1 to 100 make a range that starts at 1 and spans 100 - 1 = 99.
    EXPECT_EQ(f.p.scan.axisMin[2], 1.0f);
    EXPECT_EQ(f.p.scan.axisSpan[2], 99.0f);
    // The frame's corners lie one pixel outside the interior, which runs from 48, 46 to 671, 299.
    EXPECT_EQ(f.Page().At(47, 45), f.Pen(0));
    EXPECT_EQ(f.Page().At(672, 300), f.Pen(0));
    // Any text on the x axis' label row in that axis' pen will do; which labels appear is not the
    // question here.
    const bool xLabels = std::any_of(f.host.strings.begin(), f.host.strings.end(),
                                     [&](auto& s) { return s.y == 317 && s.colour == f.Pen(3); });
    EXPECT_TRUE(xLabels);
    f.ExpectRestored();
}

}  // namespace
