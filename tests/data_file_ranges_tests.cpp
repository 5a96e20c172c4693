// Data files whose counts and indexes lie outside what an acquisition can hold: each is refused
// with the file error, or held within the arrays, and cursor mode then stays on the points that
// exist, whatever the file held. In the sanitizer build a read or write outside the arrays fails
// here at once.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "disk_fixture.h"
#include "display/channels.h"
#include "files/data_files.h"
#include "frame/menus.h"
#include "scan/scan_control.h"
#include "tests/support/case_names.h"

namespace {

constexpr int kPoints = 20;
constexpr float kTypedValue = 12345.0f;

// File offsets of the ScanState fields that count or pick points, channels and slots.
constexpr size_t kCurrentPoint = 60;
constexpr size_t kLeftChannel = 66;
constexpr size_t kRightChannel = 68;
constexpr size_t kXChannel = 70;
constexpr size_t kCurrentScan = 72;
constexpr size_t kFirstVisible = 74;
constexpr size_t kLastVisible = 76;
constexpr size_t kScansRequested = 78;
constexpr size_t kNextCalPoint = 180;
constexpr size_t kCalPoint0 = 182;
constexpr size_t kCalPoint1 = 184;

// A finished scan of 20 points, A on the left, B on the right and the point number on the x axis,
// every point inside the ranges, the visible range as the cursor last found it.
std::string OrdinaryFile() {
    ScanState s;
    ScanData d;
    TraceValues t;
    s.pointsPerScan = kPoints;
    s.currentPoint = kPoints;
    s.firstVisible = 1;
    s.lastVisible = kPoints;
    s.calibrationSet = true;
    s.calPoint = {5, 15};
    s.calValue = {1.0f, 2.0f};
    for (int i = 1; i <= kPoints; ++i) {
        d.countsA[i] = 10 * i;
        d.countsB[i] = 100 * i;
        t.values[3][i] = static_cast<float>(i);
        t.values[1][i] = static_cast<float>(10 * i);
        t.values[2][i] = static_cast<float>(100 * i);
    }
    return EncodeDataFile(CommentOf("ordinary"), s, d, t);
}

std::span<uint8_t> Bytes(std::string& s) {
    return {reinterpret_cast<uint8_t*>(s.data()), s.size()};
}

struct RangeCase {
    const char* field;
    size_t offset;
    int16_t value;
    std::optional<int16_t> held;  // what the field holds once loaded; nothing: the file is refused
};

void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << c.field << " " << c.value;
}

constexpr std::optional<int16_t> kRefused;

class DataFileRanges : public DiskTest, public testing::WithParamInterface<RangeCase> {
  protected:
    // The point of every x read-out drawn: the x values are the point numbers.
    std::vector<int> CursorPoints() const {
        std::vector<int> points;
        for (const auto& s : host.strings) {
            if (s.text.rfind("X =", 0) == 0) {
                points.push_back(static_cast<int>(std::lround(std::stod(s.text.substr(3)))));
            }
        }
        return points;
    }
    // The points of the left trace that hold the value typed in cursor mode.
    std::vector<int> PointsHoldingTypedValue() const {
        std::vector<int> points;
        for (int i = 0; i <= kMaxPoints; ++i) {
            if (p.traces.values[1][static_cast<size_t>(i)] == kTypedValue) {
                points.push_back(i);
            }
        }
        return points;
    }
};

TEST_P(DataFileRanges, AreRefusedOrHeldAndTheCursorStaysOnThePointsThatExist) {
    const RangeCase& c = GetParam();
    Write("GOOD.530", OrdinaryFile());
    PushEnter();  // the comment's message box
    LoadDataFile(p, "c:GOOD.530");
    const ScanState ordinary = p.scan;

    std::string hostile = OrdinaryFile();
    PutInt16(Bytes(hostile), c.offset, c.value);
    Write("HOSTILE.530", hostile);
    host.strings.clear();
    PushEnter();  // the comment's message box, or the file error's
    LoadDataFile(p, "c:HOSTILE.530");
    EXPECT_EQ(Drew(" File Error in c:HOSTILE.530"), !c.held.has_value());
    if (c.held) {
        const auto state = EncodeScanState(p.scan);
        EXPECT_EQ(GetInt16(state, c.offset - kCommentLength), *c.held);
    } else {
        EXPECT_EQ(p.scan, ordinary) << "a refused file changes nothing";
    }

    // F5, its message, the cursor keys, then F2 on the left trace with a typed value, and Esc.
    host.strings.clear();
    PushFunctionKey(5);
    PushEnter();
    for (const uint8_t key : {kScanRight, kScanRight, kScanRight, kScanLeft, kScanPgUp, kScanRight,
                              kScanHome, kScanLeft, kScanRight}) {
        host.PushKey(0, key);
    }
    PushFunctionKey(2);
    PushFunctionKey(1);
    PushLine("12345");
    PushEsc();
    EXPECT_TRUE(DispatchKey(p));
    EXPECT_TRUE(host.keys.empty());

    const int complete = CompletePoints(p.scan);
    EXPECT_EQ(complete, kPoints);
    const std::vector<int> shown = CursorPoints();
    EXPECT_EQ(shown.size(), 11u) << "the start, nine moves and the value changed";
    for (const int point : shown) {
        EXPECT_GE(point, 1);
        EXPECT_LE(point, complete);
    }
    const std::vector<int> changed = PointsHoldingTypedValue();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_GE(changed[0], 1);
    EXPECT_LE(changed[0], complete);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DataFileRanges,
    testing::Values(
        // Points 1 .. currentPoint - 1 are complete; no acquisition starts below point 1, and a
        // point past the stored ones is limited to one past them.
        RangeCase{"currentPoint", kCurrentPoint, -32768, kRefused},
        RangeCase{"currentPoint", kCurrentPoint, -1, kRefused},
        RangeCase{"currentPoint", kCurrentPoint, 0, kRefused},
        RangeCase{"currentPoint", kCurrentPoint, kPoints + 2, kPoints + 1},
        RangeCase{"currentPoint", kCurrentPoint, 32767, kPoints + 1},
        // The channel lists: 0 to 12 on the vertical axes, 0 to 13 ("Cal") on the x axis.
        RangeCase{"leftChannel", kLeftChannel, -32768, kRefused},
        RangeCase{"leftChannel", kLeftChannel, -1, kRefused},
        RangeCase{"leftChannel", kLeftChannel, kChannelCal, kRefused},
        RangeCase{"leftChannel", kLeftChannel, 32767, kRefused},
        RangeCase{"leftChannel", kLeftChannel, kChannelPort2, kChannelPort2},
        RangeCase{"rightChannel", kRightChannel, -32768, kRefused},
        RangeCase{"rightChannel", kRightChannel, kChannelCal, kRefused},
        RangeCase{"rightChannel", kRightChannel, 32767, kRefused},
        RangeCase{"xChannel", kXChannel, -1, kRefused},
        RangeCase{"xChannel", kXChannel, kChannelCal + 1, kRefused},
        RangeCase{"xChannel", kXChannel, 32767, kRefused},
        RangeCase{"xChannel", kXChannel, kChannelCal, kChannelCal},
        // Passes count from 1.
        RangeCase{"currentScan", kCurrentScan, -32768, kRefused},
        RangeCase{"currentScan", kCurrentScan, 0, kRefused},
        RangeCase{"currentScan", kCurrentScan, 32767, 32767},
        // The visible range as it is found: firstVisible from 1 to one past the last point memory
        // holds, lastVisible from one before it to the last point memory holds.
        RangeCase{"firstVisible", kFirstVisible, -32768, kRefused},
        RangeCase{"firstVisible", kFirstVisible, 0, kRefused},
        RangeCase{"firstVisible", kFirstVisible, kPoints + 1, kPoints + 1},
        RangeCase{"firstVisible", kFirstVisible, kPoints + 2, kRefused},
        RangeCase{"firstVisible", kFirstVisible, 32767, kRefused},
        RangeCase{"lastVisible", kLastVisible, -32768, kRefused},
        RangeCase{"lastVisible", kLastVisible, -1, kRefused},
        RangeCase{"lastVisible", kLastVisible, 0, 0},
        RangeCase{"lastVisible", kLastVisible, kMaxPoints, kMaxPoints},
        RangeCase{"lastVisible", kLastVisible, kMaxPoints + 1, kRefused},
        RangeCase{"lastVisible", kLastVisible, 32767, kRefused},
        // The number typed at "Number of Scans: " was never checked: any is kept.
        RangeCase{"scansRequested", kScansRequested, -32768, -32768},
        RangeCase{"scansRequested", kScansRequested, 0, 0},
        // Calibration slot 0 or 1, and calibration points on points memory holds (0 before any).
        RangeCase{"nextCalPoint", kNextCalPoint, -32768, kRefused},
        RangeCase{"nextCalPoint", kNextCalPoint, -1, kRefused},
        RangeCase{"nextCalPoint", kNextCalPoint, 2, kRefused},
        RangeCase{"nextCalPoint", kNextCalPoint, 32767, kRefused},
        RangeCase{"nextCalPoint", kNextCalPoint, 1, 1},
        RangeCase{"calPoint0", kCalPoint0, -32768, kRefused},
        RangeCase{"calPoint0", kCalPoint0, -1, kRefused},
        RangeCase{"calPoint0", kCalPoint0, kMaxPoints + 1, kRefused},
        RangeCase{"calPoint0", kCalPoint0, 32767, kRefused},
        RangeCase{"calPoint0", kCalPoint0, 0, 0},
        RangeCase{"calPoint0", kCalPoint0, kMaxPoints, kMaxPoints},
        RangeCase{"calPoint1", kCalPoint1, -32768, kRefused},
        RangeCase{"calPoint1", kCalPoint1, kMaxPoints + 1, kRefused}),
    [](const testing::TestParamInfo<RangeCase>& info) {
        return CaseName(info.param.field) + "_" + CaseName(info.param.value);
    });

// A scan stored while running goes on where it stood once loaded; a point past the stored ones is
// limited to one past them and to the last point memory holds.
using LoadedScan = DiskTest;

TEST_F(LoadedScan, ARunningScanGoesOnInsideTheArrays) {
    struct Case {
        int16_t points;
        int16_t currentPoint;
        int16_t resumesAt;
    };
    for (const Case c : {Case{10, 300, 11}, Case{kMaxPoints, kMaxPoints + 1, kMaxPoints},
                         Case{kMaxPoints, 32767, kMaxPoints}, Case{0, 5, 1}}) {
        SCOPED_TRACE(testing::Message() << c.points << " points at " << c.currentPoint);
        ScanState s;
        const ScanData d;
        const TraceValues t;
        s.pointsPerScan = c.points;
        s.currentPoint = c.currentPoint;
        s.scanRunning = true;
        Write("RUNNING.530", EncodeDataFile(CommentOf("running"), s, d, t));
        PushEnter();
        LoadDataFile(p, "c:RUNNING.530");
        ASSERT_EQ(p.scan.currentPoint, c.resumesAt);
        ASSERT_TRUE(p.scan.scanRunning);
        const int32_t before = p.data.countsA[static_cast<size_t>(c.resumesAt)];
        ServiceScan(p);
        EXPECT_NE(p.data.countsA[static_cast<size_t>(c.resumesAt)], before)
            << "the point it stood at is counted";
        EXPECT_FALSE(p.scan.scanRunning) << "the last point of the last scan";
    }
}

}  // namespace
