// The Display setup: choosing the channel of an axis from the list, the refusal of "Cal" without
// a calibration, and what a new channel does to the trace, the range and the fit.

#include "display/display_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/keys.h"
#include "display/channels.h"
#include "frame/screen/screen.h"
#include "tests/support/screen_program.h"

namespace {

constexpr char kAxisPrompt[] = "F1: Left Axis       F2: Right Axis      F3: X Axis";
constexpr char kNoCalibration[] = " No Calibration Chosen! ";

class DisplaySetupTest : public testing::Test, protected ScreenProgram {
  protected:
    DisplaySetupTest() {
        // Three complete points; the x axis shows their numbers.
        p.scan.pointsPerScan = 10;
        p.scan.currentPoint = 4;
        p.scan.scanRunning = true;
        p.data.countsA = {0, 10, 20, 30};
        p.data.countsB = {0, 5, 6, 7};
        for (int axis = 1; axis <= 3; ++axis) {
            RecomputeTrace(p.scan, p.data, p.traces, axis);
        }
    }

    void PushScan(uint8_t scan) { host.PushKey(0, scan); }
    void PushFunctionKey(int n) { PushScan(FunctionKeyScan(n)); }
    void PushEnter() { host.PushKey(kCharEnter, kScanEnter); }
    void PushEsc() { host.PushKey(kCharEsc, kScanEsc); }

    long Drawn(const std::string& text) const {
        return std::ranges::count(host.strings, text, &FakeHost::DrawnString::text);
    }
    int Channel(int axis) const { return p.scan.axisChannel[axis - 1]; }
};

TEST_F(DisplaySetupTest, StoresTheChosenChannelAndRescalesTheAxis) {
    PushFunctionKey(1);
    PushScan(kScanDown);  // from "A" to "B"
    PushEnter();
    PushEsc();
    DisplaySetup(p);
    EXPECT_EQ(Channel(1), kChannelB);
    EXPECT_EQ(p.traces.values[1][1], 5);
    EXPECT_EQ(p.traces.values[1][3], 7);
    // B from 5 to 7 with a tenth of the spread added on either side.
    EXPECT_FLOAT_EQ(p.scan.axisMin[0], 4.8f);
    EXPECT_FLOAT_EQ(p.scan.axisSpan[0], 2.4f);
    EXPECT_EQ(Drawn(kAxisPrompt), 2);
    EXPECT_EQ(p.boxes.stack.nextSlot, 1);  // the box was closed again
    EXPECT_EQ(gfx.state.penColor, p.colours.pens[0]);
}

TEST_F(DisplaySetupTest, TheListOffersTheChannelsOfTheAxis) {
    PushFunctionKey(2);
    PushEsc();
    PushFunctionKey(3);
    PushEsc();
    PushEsc();
    DisplaySetup(p);
    EXPECT_EQ(Drawn("Null"), 2);
    EXPECT_EQ(Drawn("Port 2"), 2);
    EXPECT_EQ(Drawn("Cal"), 1);  // only the x axis offers it
}

TEST_F(DisplaySetupTest, EscInTheListChangesNothingAndAsksForAnAxisAgain) {
    const ScanState before = p.scan;
    PushFunctionKey(2);
    PushScan(kScanDown);
    PushEsc();
    PushEsc();
    DisplaySetup(p);
    EXPECT_EQ(p.scan, before);
    EXPECT_EQ(Drawn(kAxisPrompt), 2);
    EXPECT_EQ(p.boxes.stack.nextSlot, 1);
}

TEST_F(DisplaySetupTest, CalIsRefusedWithoutCalibrationAndTheListGoesOn) {
    PushFunctionKey(3);
    PushScan(kScanUp);  // from "Index" to "Null"
    PushScan(kScanUp);  // wraps to "Cal"
    PushEnter();
    PushScan(kScanSpace);  // acknowledges the message box
    PushScan(kScanUp);     // on from "Cal" to "Port 2"
    PushEnter();
    PushEsc();
    DisplaySetup(p);
    EXPECT_EQ(Drawn(kNoCalibration), 1);
    EXPECT_EQ(Drawn("Null"), 1);  // the entries were not drawn again
    EXPECT_EQ(Channel(3), kChannelPort2);
    EXPECT_EQ(p.boxes.stack.nextSlot, 1);
}

TEST_F(DisplaySetupTest, CalIsTakenOnceCalibrated) {
    p.scan.calibrationSet = true;
    p.scan.calPoint = {1, 3};
    p.scan.calValue = {10, 30};
    PushFunctionKey(3);
    PushScan(kScanUp);
    PushScan(kScanUp);
    PushEnter();
    PushEsc();
    DisplaySetup(p);
    EXPECT_EQ(Drawn(kNoCalibration), 0);
    EXPECT_EQ(Channel(3), kChannelCal);
    EXPECT_FLOAT_EQ(p.traces.values[3][2], 20);
    // The x axis is scaled to the values without a margin.
    EXPECT_FLOAT_EQ(p.scan.axisMin[2], 10);
    EXPECT_FLOAT_EQ(p.scan.axisSpan[2], 20);
}

TEST_F(DisplaySetupTest, AFitGoesWhenItsAxisOrTheXAxisChanges) {
    struct Case {
        int fitAxis;
        int changedAxis;
        bool fitStays;
    };
    const Case cases[] = {{1, 1, false}, {1, 2, true}, {1, 3, false}, {2, 2, false}, {2, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fit on " << c.fitAxis << ", axis " << c.changedAxis);
        p.fit.fitActive = true;
        p.fit.fitAxis = static_cast<int16_t>(c.fitAxis);
        PushFunctionKey(c.changedAxis);
        PushEnter();  // the channel the axis already shows
        PushEsc();
        DisplaySetup(p);
        EXPECT_EQ(p.fit.fitActive, c.fitStays);
    }
}

}  // namespace
