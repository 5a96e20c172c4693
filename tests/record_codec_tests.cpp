/*
 * Pins down the byte layout of two fixed-size records, the instrument settings and the scan state,
 * and the bounds checks of the byte helpers. Each record has a builder of mostly distinct values,
 * whose encoding is read at fixed offsets by local low-byte-first readers. Round trips then show
 * that decoding undoes encoding, which alone would miss a layout that moved on both sides.
 * Hand-set bytes are decoded too, so the decoder is held to the layout itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <stdexcept>

#include "base/byte_codec.h"
#include "display/records/scan_state.h"
#include "settings/records/instrument_settings.h"

namespace {

// Reads the bytes directly, independently of the codec under test.
template <size_t N>
int16_t Int16At(const std::array<uint8_t, N>& b, size_t offset) {
    // Both bytes promote to int before the shift, and the cast brings back the sign: FE FF gives
    // 0xFFFE, which becomes -2.
    return static_cast<int16_t>(b[offset] | b[offset + 1] << 8);
}

template <size_t N>
float FloatAt(const std::array<uint8_t, N>& b, size_t offset) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i) {
        // Widened first, because a byte of 0x80 or more promoted to int would reach the sign bit
        // when shifted by 24.
        bits |= static_cast<uint32_t>(b[offset + i]) << (8 * i);
    }
    return std::bit_cast<float>(bits);
}

// Neighbouring floats differ, so a swapped pair shows up at its offset. scanEndAction keeps its
// default here; the decode test covers it at offset 28.
InstrumentSettings DistinctSettings() {
    InstrumentSettings s;
    s.setupScreen = 3;
    s.setupRow = 5;
    s.listSelector = 2;
    s.countMode = -2;
    s.sourceB = 1;
    s.presetB = 1.0f;
    s.sourceT = 2;
    s.presetT = 1e6f;
    s.scanPoints = 2000;
    s.scanPointsReal = 100.0f;
    s.dwellTime = -0.5f;
    s.analogRange = 7;
    s.triggerLevel = 0.25f;
    s.discSlope = {1, 0, 1};
    s.discMode = {0, 1, 1};
    s.discLevel = {-0.05f, 0.1f, 0.2f};
    s.discStep = {0.001f, 0.002f, 0.003f};
    s.portMode = {1, 0};
    s.portLevel = {2.5f, 3.5f};
    s.portStep = {0.5f, -0.5f};
    s.gateMode = {2, 1};
    s.gateDelay = {1e-6f, 2e-6f};
    s.gateWidth = {5e-9f, 6e-9f};
    s.gateDelayStep = {1e-9f, 3e-9f};
    return s;
}

// The struct groups values by field, but the bytes group them by channel. Discs start at 46 and
// repeat every 12 bytes (slope, mode, level, step), so disc T's level is at 46 + 2 * 12 + 4 = 74.
// Ports start at 82 every 10 bytes, gates at 102 every 14.
TEST(RecordCodec, SettingsFieldsLieAtTheirOffsets) {
    std::array<uint8_t, kInstrumentSettingsSize> b = EncodeInstrumentSettings(DistinctSettings());
    EXPECT_EQ(Int16At(b, 0), 3);
    EXPECT_EQ(Int16At(b, 2), 5);
    EXPECT_EQ(Int16At(b, 4), 2);
    EXPECT_EQ(b[6], 0xFE);  // -2, low byte first
    EXPECT_EQ(b[7], 0xFF);
    EXPECT_EQ(Int16At(b, 10), 1);
    EXPECT_EQ((std::array<uint8_t, 4>{b[12], b[13], b[14], b[15]}),
              (std::array<uint8_t, 4>{0x00, 0x00, 0x80, 0x3F}));  // 1.0
    EXPECT_EQ(Int16At(b, 16), 2);
    EXPECT_EQ(FloatAt(b, 18), 1e6f);
    EXPECT_EQ(Int16At(b, 22), 2000);
    EXPECT_EQ(FloatAt(b, 24), 100.0f);
    EXPECT_EQ(FloatAt(b, 30), -0.5f);
    EXPECT_EQ(Int16At(b, 36), 7);
    EXPECT_EQ(FloatAt(b, 42), 0.25f);
    EXPECT_EQ(Int16At(b, 46), 1);  // disc A slope
    EXPECT_EQ(FloatAt(b, 50), -0.05f);
    EXPECT_EQ(Int16At(b, 60), 1);     // disc B mode
    EXPECT_EQ(FloatAt(b, 74), 0.2f);  // disc T level
    EXPECT_EQ(FloatAt(b, 78), 0.003f);
    EXPECT_EQ(Int16At(b, 82), 1);  // port 1 mode
    EXPECT_EQ(FloatAt(b, 84), 2.5f);
    EXPECT_EQ(FloatAt(b, 98), -0.5f);  // port 2 step
    EXPECT_EQ(Int16At(b, 102), 2);     // gate A mode
    EXPECT_EQ(FloatAt(b, 108), 5e-9f);
    EXPECT_EQ(Int16At(b, 116), 1);  // gate B mode
    EXPECT_EQ(FloatAt(b, 118), 2e-6f);
    EXPECT_EQ(FloatAt(b, 126), 3e-9f);
}

TEST(RecordCodec, SettingsRoundTrip) {
    InstrumentSettings s = DistinctSettings();
    EXPECT_EQ(DecodeInstrumentSettings(EncodeInstrumentSettings(s)), s);
    EXPECT_EQ(DecodeInstrumentSettings(EncodeInstrumentSettings(InstrumentSettings{})),
              InstrumentSettings{});
}

TEST(RecordCodec, SettingsDecodeReadsTheOffsets) {
    std::array<uint8_t, kInstrumentSettingsSize> b{};
    b[28] = 1;                                                   // scanEndAction
    // Port 2 starts at 92 and its level at 94; the high byte alone makes 0x40000000, which is 2.0.
    b[94 + 3] = 0x40;                                            // port 2 level 2.0
    b[112] = 0x00, b[113] = 0x00, b[114] = 0x80, b[115] = 0xBF;  // gate A step -1.0
    InstrumentSettings s = DecodeInstrumentSettings(b);
    EXPECT_EQ(s.scanEndAction, 1);
    EXPECT_EQ(s.portLevel[1], 2.0f);
    EXPECT_EQ(s.gateDelayStep[0], -1.0f);
    // The width at 108 ends just before the step set at 112, so it must stay zero.
    EXPECT_EQ(s.gateWidth[0], 0.0f);
}

ScanState DistinctScanState() {
    ScanState s;
    s.currentPoint = 37;
    s.pointsPerScan = 2000;
    s.scanRunning = true;
    s.axisChannel = {4, 13, 9};
    s.currentScan = 3;
    s.firstVisible = 2;
    s.lastVisible = 1999;
    s.scansRequested = 10;
    s.axisMin = {-1.0f, 2.0f, 3.0f};
    s.spareMin = 7.0f;
    s.axisSpan = {10.0f, 20.0f, 30.0f};
    s.spareSpan = 8.0f;
    s.scanPaused = true;
    s.scanDiscLevel = {0.1f, 0.2f, 0.3f};
    s.scanDiscStep = {0.01f, 0.02f, 0.03f};
    s.scanGateDelay = {1e-6f, 2e-6f};
    s.scanGateSpare = {11.0f, 12.0f};
    s.scanGateStep = {1e-9f, 2e-9f};
    s.scanPortLevel = {1.5f, 2.5f};
    s.scanPortStep = {-0.25f, 0.75f};
    s.calibrationSet = true;
    s.nextCalPoint = 1;
    s.calPoint = {10, 90};
    s.calValue = {400.0f, 700.0f};
    return s;
}

// Levels and steps alternate per channel here as well: disc pairs every 8 bytes from 54, gate
// triples every 12 from 78, port pairs every 8 from 102.
TEST(RecordCodec, ScanStateFieldsLieAtTheirOffsets) {
    std::array<uint8_t, kScanStateSize> b = EncodeScanState(DistinctScanState());
    EXPECT_EQ(Int16At(b, 0), 37);
    EXPECT_EQ(Int16At(b, 2), 2000);
    EXPECT_EQ(Int16At(b, 6), 4);
    EXPECT_EQ(Int16At(b, 10), 9);
    EXPECT_EQ(Int16At(b, 12), 3);
    EXPECT_EQ(Int16At(b, 16), 1999);
    EXPECT_EQ(Int16At(b, 18), 10);
    EXPECT_EQ(FloatAt(b, 20), -1.0f);
    EXPECT_EQ(FloatAt(b, 28), 3.0f);
    EXPECT_EQ(FloatAt(b, 32), 7.0f);  // spare after the minima
    EXPECT_EQ(FloatAt(b, 36), 10.0f);
    EXPECT_EQ(FloatAt(b, 48), 8.0f);  // spare after the spans
    EXPECT_EQ(FloatAt(b, 54), 0.1f);  // disc A level, then its step
    EXPECT_EQ(FloatAt(b, 58), 0.01f);
    EXPECT_EQ(FloatAt(b, 62), 0.2f);
    EXPECT_EQ(FloatAt(b, 74), 0.03f);  // disc T step
    EXPECT_EQ(FloatAt(b, 78), 1e-6f);  // gate A delay, spare, step
    EXPECT_EQ(FloatAt(b, 82), 11.0f);
    EXPECT_EQ(FloatAt(b, 86), 1e-9f);
    EXPECT_EQ(FloatAt(b, 90), 2e-6f);
    EXPECT_EQ(FloatAt(b, 94), 12.0f);
    EXPECT_EQ(FloatAt(b, 98), 2e-9f);
    EXPECT_EQ(FloatAt(b, 102), 1.5f);  // port 1 level, then its step
    EXPECT_EQ(FloatAt(b, 106), -0.25f);
    EXPECT_EQ(FloatAt(b, 114), 0.75f);
    EXPECT_EQ(Int16At(b, 120), 1);
    EXPECT_EQ(Int16At(b, 122), 10);
    EXPECT_EQ(Int16At(b, 124), 90);
    EXPECT_EQ(FloatAt(b, 126), 400.0f);
    EXPECT_EQ(FloatAt(b, 130), 700.0f);
}

TEST(RecordCodec, ScanStateFlagsAreAOneOrZeroByteThenAZeroByte) {
    ScanState s = DistinctScanState();
    for (bool set : {true, false}) {
        s.scanRunning = set;
        // Opposite to the other two flags, so a mix-up with either of them fails.
        s.scanPaused = !set;
        s.calibrationSet = set;
        std::array<uint8_t, kScanStateSize> b = EncodeScanState(s);
        EXPECT_EQ((std::array<uint8_t, 6>{b[4], b[5], b[52], b[53], b[118], b[119]}),
                  (std::array<uint8_t, 6>{set, 0, !set, 0, set, 0}));
    }
    std::array<uint8_t, kScanStateSize> b = EncodeScanState(ScanState{});
    // Read as one 16-bit number these bytes would be 256 and count as set.
    b[4] = 0, b[5] = 1;  // a set second byte is not a set flag
    b[52] = 2;           // any non-zero first byte is
    ScanState decoded = DecodeScanState(b);
    EXPECT_FALSE(decoded.scanRunning);
    EXPECT_TRUE(decoded.scanPaused);
}

TEST(RecordCodec, ScanStateRoundTripKeepsTheSpareSlots) {
    ScanState s = DistinctScanState();
    EXPECT_EQ(DecodeScanState(EncodeScanState(s)), s);
    std::array<uint8_t, kScanStateSize> initial = EncodeScanState(ScanState{});
    EXPECT_EQ(FloatAt(initial, 48), 2000.0f);
    EXPECT_EQ(Int16At(initial, 6), 2);
    // Comparing bytes does not depend on which fields operator== looks at.
    EXPECT_EQ(EncodeScanState(DecodeScanState(initial)), initial);
}

TEST(RecordCodec, ByteCodecRefusesFieldsOutsideTheBytes) {
    std::array<uint8_t, 6> b{};
    // Fills bytes 2 to 5, the last position that fits; offset 3 would need a byte 6.
    PutInt32(b, 2, -2);
    EXPECT_EQ(GetInt32(b, 2), -2);
    EXPECT_EQ(b[5], 0xFF);
    EXPECT_THROW(PutInt32(b, 3, 1), std::out_of_range);
    EXPECT_THROW(GetInt16(b, 5), std::out_of_range);
    // SIZE_MAX + 4 wraps round to 3, so a check that merely added the width to the offset would
    // let this through.
    EXPECT_THROW(GetFloat(b, SIZE_MAX), std::out_of_range);
}

}  // namespace
