#include "settings/records/instrument_settings.h"

#include "base/byte_codec.h"

namespace {

// Every field with its byte offset, in record order. One walk serves encoding and decoding, so
// the two directions cannot disagree about the layout.
template <typename Settings, typename Visitor>
void VisitFields(Settings& s, Visitor&& field) {
    field(0, s.setupScreen);
    field(2, s.setupRow);
    field(4, s.listSelector);
    field(6, s.countMode);
    field(8, s.sourceA);
    field(10, s.sourceB);
    field(12, s.presetB);
    field(16, s.sourceT);
    field(18, s.presetT);
    field(22, s.scanPoints);
    field(24, s.scanPointsReal);
    field(28, s.scanEndAction);
    field(30, s.dwellTime);
    field(34, s.analogSource);
    field(36, s.analogRange);
    field(38, s.displayMode);
    field(40, s.triggerSlope);
    field(42, s.triggerLevel);
    for (size_t i = 0; i < 3; ++i) {  // discriminators A, B, T: 12 bytes each
        size_t base = 46 + 12 * i;
        field(base, s.discSlope[i]);
        field(base + 2, s.discMode[i]);
        field(base + 4, s.discLevel[i]);
        field(base + 8, s.discStep[i]);
    }
    for (size_t i = 0; i < 2; ++i) {  // ports 1, 2: 10 bytes each
        size_t base = 82 + 10 * i;
        field(base, s.portMode[i]);
        field(base + 2, s.portLevel[i]);
        field(base + 6, s.portStep[i]);
    }
    for (size_t i = 0; i < 2; ++i) {  // gates A, B: 14 bytes each
        size_t base = 102 + 14 * i;
        field(base, s.gateMode[i]);
        field(base + 2, s.gateDelay[i]);
        field(base + 6, s.gateWidth[i]);
        field(base + 10, s.gateDelayStep[i]);
    }
}

}  // namespace

std::array<uint8_t, kInstrumentSettingsSize> EncodeInstrumentSettings(const InstrumentSettings& s) {
    std::array<uint8_t, kInstrumentSettingsSize> bytes{};
    VisitFields(s, [&](size_t offset, auto value) { PutField(bytes, offset, value); });
    return bytes;
}

InstrumentSettings DecodeInstrumentSettings(
    std::span<const uint8_t, kInstrumentSettingsSize> bytes) {
    InstrumentSettings s;
    VisitFields(s, [&](size_t offset, auto& value) { GetField(bytes, offset, value); });
    return s;
}
