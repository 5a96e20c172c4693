#include "display/records/scan_state.h"

#include "base/byte_codec.h"

namespace {

// Every field with its byte offset, in record order, spare slots included so that they travel
// through a data file unchanged. One walk serves encoding and decoding.
template <typename State, typename Visitor>
void VisitFields(State& s, Visitor&& field) {
    field(0, s.currentPoint);
    field(2, s.pointsPerScan);
    field(4, s.scanRunning);
    for (size_t axis = 0; axis < 3; ++axis) {
        field(6 + 2 * axis, s.axisChannel[axis]);
    }
    field(12, s.currentScan);
    field(14, s.firstVisible);
    field(16, s.lastVisible);
    field(18, s.scansRequested);
    for (size_t axis = 0; axis < 3; ++axis) {
        field(20 + 4 * axis, s.axisMin[axis]);
        field(36 + 4 * axis, s.axisSpan[axis]);
    }
    field(32, s.spareMin);
    field(48, s.spareSpan);
    field(52, s.scanPaused);
    for (size_t i = 0; i < 3; ++i) {  // discriminators A, B, T: level, step
        field(54 + 8 * i, s.scanDiscLevel[i]);
        field(58 + 8 * i, s.scanDiscStep[i]);
    }
    for (size_t i = 0; i < 2; ++i) {  // gates A, B: delay, spare, step
        field(78 + 12 * i, s.scanGateDelay[i]);
        field(82 + 12 * i, s.scanGateSpare[i]);
        field(86 + 12 * i, s.scanGateStep[i]);
    }
    for (size_t i = 0; i < 2; ++i) {  // ports 1, 2: level, step
        field(102 + 8 * i, s.scanPortLevel[i]);
        field(106 + 8 * i, s.scanPortStep[i]);
    }
    field(118, s.calibrationSet);
    field(120, s.nextCalPoint);
    for (size_t i = 0; i < 2; ++i) {
        field(122 + 2 * i, s.calPoint[i]);
        field(126 + 4 * i, s.calValue[i]);
    }
}

}  // namespace

std::array<uint8_t, kScanStateSize> EncodeScanState(const ScanState& s) {
    std::array<uint8_t, kScanStateSize> bytes{};
    VisitFields(s, [&](size_t offset, auto value) { PutField(bytes, offset, value); });
    return bytes;
}

ScanState DecodeScanState(std::span<const uint8_t, kScanStateSize> bytes) {
    ScanState s;
    VisitFields(s, [&](size_t offset, auto& value) { GetField(bytes, offset, value); });
    return s;
}
