/*
 * Turns a scan's settings into named record fields and formats times as text. The fields pair each
 * stepped quantity's value at point 1 with its step. SteppedAt supplies the start values and also
 * gives the quantities at other points. IsoTime builds on LocalTimeText, calling it once for the
 * date and once for the zone.
 */
#include "record/record_fields.h"

#include <ctime>

std::vector<RecordField> ScanRecordFields(const ScanState& s) {
    std::vector<RecordField> fields{
        {"points", static_cast<double>(s.pointsPerScan), {}},
        {"passes_requested", static_cast<double>(s.scansRequested), {}}};
    const SteppedValues start = SteppedAt(s, 1);
    // The order must match kSteppedNames and the list in SteppedAt, because the loop below pairs
    // them by index alone.
    const SteppedValues step{s.scanDiscStep[0], s.scanDiscStep[1], s.scanDiscStep[2],
                             s.scanGateStep[0], s.scanGateStep[1], s.scanPortStep[0],
                             s.scanPortStep[1]};
    for (size_t k = 0; k < kSteppedNames.size(); ++k) {
        fields.push_back({std::string(kSteppedNames[k]) + "_start", start[k], {}});
        fields.push_back({std::string(kSteppedNames[k]) + "_step", step[k], {}});
    }
    return fields;
}

SteppedValues SteppedAt(const ScanState& s, int point) {
    // As the channels compute them: the value at point 1 plus one step per point after it.
    const auto at = [point](float start, float step) {
        // Start 0.5 and step 0.25 give 1.0 at point 3.
        return start + static_cast<float>(point - 1) * step;
    };
    return {at(s.scanDiscLevel[0], s.scanDiscStep[0]), at(s.scanDiscLevel[1], s.scanDiscStep[1]),
            at(s.scanDiscLevel[2], s.scanDiscStep[2]), at(s.scanGateDelay[0], s.scanGateStep[0]),
            at(s.scanGateDelay[1], s.scanGateStep[1]), at(s.scanPortLevel[0], s.scanPortStep[0]),
            at(s.scanPortLevel[1], s.scanPortStep[1])};
}

std::string LocalTimeText(std::chrono::system_clock::time_point t, const char* format) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    // Returns 0 when the text does not fit in the buffer, which yields an empty string.
    const size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

std::string IsoTime(std::chrono::system_clock::time_point t) {
    // strftime writes the zone as +hhmm.
    const std::string date = LocalTimeText(t, "%Y-%m-%dT%H:%M:%S");
    const std::string zone = LocalTimeText(t, "%z");
    // Only a five-character zone is split, +0100 becoming +01:00; anything else is appended
    // unchanged.
    if (zone.size() != 5) {
        return date + zone;
    }
    return date + zone.substr(0, 3) + ":" + zone.substr(3);
}
