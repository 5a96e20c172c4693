/*
 * Turns acquisition steps and changed settings into JSON lines and puts them on a stream's
 * connection. StreamLines builds its lines from the program's state at the moment of the step, and
 * SettingsWatch builds its own by comparing with the values it was last given. SendToStream queues
 * a line or drops it, and shares the session's missedPoints with TellMissed: while that count is
 * above zero no point line goes out.
 */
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

std::vector<StreamLine> StreamLines(const Program& p, AcquisitionStep step) {
    using enum StreamLineKind;
    const ScanState& s = p.scan;
    switch (step) {
        case AcquisitionStep::Start:
            return {{"{\"event\":\"start\",\"scans\":" + std::to_string(s.scansRequested) +
                         ",\"points\":" + std::to_string(s.pointsPerScan) + "}",
                     Event}};
        case AcquisitionStep::Point:
            // Told once the point after it has become the current one.
            return {{PointLine(p, s.currentPoint - 1), Point}};
        // Here the current point is itself the completed one, so nothing is subtracted: with
        // currentPoint at 100 the line is for point 100, where a Point step would name 99. It goes
        // ahead of scan_end.
        case AcquisitionStep::ScanEnd: {
            const bool last = s.currentScan >= s.scansRequested;
            return {{PointLine(p, s.currentPoint), Point},
                    {"{\"event\":\"scan_end\",\"scan\":" + std::to_string(s.currentScan) +
                         ",\"last\":" + (last ? "true" : "false") + "}",
                     Event}};
        }
        case AcquisitionStep::Pause:
            return {{EventLine("pause"), Event}};
        case AcquisitionStep::Resume:
            return {{EventLine("resume"), Event}};
        case AcquisitionStep::Reset:
            return {{EventLine("reset"), Event}};
    }
    return {};
}

void TellMissed(RemoteConnection& c) {
    if (c.session.missedPoints > 0 && c.WaitingOutput() < kStreamBehind / 2) {
        c.Answer("{\"event\":\"missed\",\"points\":" + std::to_string(c.session.missedPoints) +
                 "}");
        c.session.missedPoints = 0;
    }
}

void SendToStream(RemoteConnection& c, const StreamLine& line) {
    // This comes first because it may clear the count and so let this very point through. With
    // points missed and 200000 bytes waiting the point is only counted; at 130000, under half of
    // 262144, the client is told the number and the point follows.
    TellMissed(c);
    if (line.kind == StreamLineKind::Point &&
        (c.session.missedPoints > 0 || c.WaitingOutput() >= kStreamBehind)) {
        ++c.session.missedPoints;
        return;
    }
    c.Answer(line.text);
}

std::vector<StreamLine> SettingsWatch::Changes(
    const std::vector<std::pair<std::string, std::string>>& now) {
    std::vector<StreamLine> lines;
    // Values are matched by position, so each call must list the settings in the same order. A
    // differing size, as after Forget, yields no lines.
    if (known_.size() == now.size()) {
        for (size_t i = 0; i < now.size(); ++i) {
            if (now[i].second != known_[i].second) {
                const std::string& value = now[i].second;
                const bool number = value != "nan" && value != "inf" && value != "-inf";
                lines.push_back({"{\"event\":\"setting\",\"name\":\"" + now[i].first +
                                     "\",\"value\":" + (number ? value : "null") + "}",
                                 StreamLineKind::Event});
            }
        }
    }
    known_ = now;
    return lines;
}
