// Error bars: E on either menu page shows them over the traces of counts and hides them again;
// a trace that holds no counts gets none; they are hidden at start-up.

#include "display/error_bars.h"

#include <gtest/gtest.h>

#include <cmath>

#include "display/plot.h"
#include "frame/menus.h"
#include "trace_program.h"

namespace {

constexpr int kPoints = 20;

// A finished scan of 20 points of 100 counts of A, left axis 0 .. 200 against the point number.
class ErrorBarsTest : public testing::Test, protected TraceProgram {
  protected:
    ErrorBarsTest() {
        FinishScan(kPoints);
        for (int i = 1; i <= kPoints; ++i) {
            p.data.countsA[i] = 100;
        }
        p.scan.axisChannel = {kChannelA, kChannelNull, kChannelIndex};
        RecomputeTrace(p.scan, p.data, p.traces, 1);
        SetRange(1, 0, 200);
        SetRange(3, 0, kPoints + 1);
        RedrawTraces(p);
    }
    // Whether the left axis' colour is at point 10's x, `dy` counts from its value.
    bool LeftColourAt(float dy) const {
        const GfxPoint at = PlotPosition(p, p.traces.values[3][10], 100.0f + dy, 1);
        return gfx.pages[0].At(at.x, at.y) == p.colours.Of(Pen::Axis1);
    }
};

TEST_F(ErrorBarsTest, EShowsABarOfOneStandardDeviationAndHidesItAgain) {
    EXPECT_EQ(p.plot.errorBars, ErrorBars::Hidden);
    for (int page : {1, 2}) {
        GfxEvent key{};
        key.scanCode = kScanE;
        EXPECT_EQ(DecideMenuAction(page, key, SecondPage::Present), MenuAction::ErrorBars);
    }
    // sqrt(100) = 10: the bar reaches 9 counts away, not 12.
    EXPECT_FALSE(LeftColourAt(9.0f));
    ToggleErrorBars(p);
    EXPECT_EQ(p.plot.errorBars, ErrorBars::Shown);
    EXPECT_TRUE(LeftColourAt(9.0f));
    EXPECT_TRUE(LeftColourAt(-9.0f));
    EXPECT_FALSE(LeftColourAt(12.0f));
    EXPECT_FALSE(LeftColourAt(-12.0f));
    RedrawTraces(p);  // every redraw draws them again
    EXPECT_TRUE(LeftColourAt(9.0f));
    ToggleErrorBars(p);
    EXPECT_FALSE(LeftColourAt(9.0f));
}

TEST_F(ErrorBarsTest, ATraceThatHoldsNoCountsHasNone) {
    p.traces.values[1][10] = 100.5f;  // changed by hand: no longer the counts of A
    ToggleErrorBars(p);
    EXPECT_FALSE(LeftColourAt(9.0f));
    EXPECT_FALSE(LeftColourAt(-9.0f));
}

}  // namespace
