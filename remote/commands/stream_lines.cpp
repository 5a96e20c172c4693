#include "remote/commands/stream_lines.h"

#include <cmath>

#include "remote/scpi_values.h"

namespace {

// JSON has no infinities or NaN: such a value is null.
std::string JsonReal(float value) {
    return std::isfinite(value) ? RealText(value) : "null";
}

std::string PointLine(const Program& p, int point) {
    const auto& v = p.traces.values;
    const size_t i = static_cast<size_t>(point);
    return "{\"scan\":" + std::to_string(p.scan.currentScan) +
           ",\"point\":" + std::to_string(point) + ",\"a\":" + std::to_string(p.data.countsA[i]) +
           ",\"b\":" + std::to_string(p.data.countsB[i]) + ",\"x\":" + JsonReal(v[3][i]) +
           ",\"left\":" + JsonReal(v[1][i]) + ",\"right\":" + JsonReal(v[2][i]) + "}";
}

}  // namespace

std::string EventLine(const std::string& name) {
    return "{\"event\":\"" + name + "\"}";
}

std::vector<std::string> StreamLines(const Program& p, AcquisitionStep step) {
    const ScanState& s = p.scan;
    switch (step) {
        case AcquisitionStep::Start:
            return {"{\"event\":\"start\",\"scans\":" + std::to_string(s.scansRequested) +
                    ",\"points\":" + std::to_string(s.pointsPerScan) + "}"};
        case AcquisitionStep::Point:
            // Told once the point after it has become the current one.
            return {PointLine(p, s.currentPoint - 1)};
        case AcquisitionStep::ScanEnd: {
            const bool last = s.currentScan >= s.scansRequested;
            return {PointLine(p, s.currentPoint),
                    "{\"event\":\"scan_end\",\"scan\":" + std::to_string(s.currentScan) +
                        ",\"last\":" + (last ? "true" : "false") + "}"};
        }
        case AcquisitionStep::Pause:
            return {EventLine("pause")};
        case AcquisitionStep::Resume:
            return {EventLine("resume")};
        case AcquisitionStep::Reset:
            return {EventLine("reset")};
    }
    return {};
}
