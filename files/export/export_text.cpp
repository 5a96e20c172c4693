/*
 * Builds the CSV and JSON texts of a decoded data file entirely in memory; nothing here reads or
 * writes files. The JsonValue overloads turn numbers and arrays into text, JsonObject joins them
 * as named members, and JsonOf nests the scan state and channel objects in the outer one. Both
 * formats share RealText for finite reals, ChannelName for the axes and Deviations for the
 * optional standard deviations, so their values agree.
 */
#include "files/export/export_text.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "display/records/count_mix.h"
#include "display/records/display_channel.h"

namespace {

constexpr int kLeftAxis = 0;  // index into axisChannel
constexpr int kRightAxis = 1;
constexpr int kXAxis = 2;

std::string ChannelName(int16_t channel) {
    // The number comes from the file and may lie outside the table, so it is checked before
    // indexing; -1 becomes "channel -1".
    if (channel >= 0 && channel < kChannelCount) {
        return kChannelNames[channel];
    }
    return "channel " + std::to_string(channel);
}

// The shortest text that reads back as the same real.
std::string RealText(float v) {
    char text[32];
    // The shortest form of a float, such as 1.1754944e-38, fits well within 32 characters. No
    // terminator is written, so the returned end pointer bounds the string.
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

std::string JsonReal(float v) {
    // JSON has no notation for infinity or NaN, which RealText would write as inf or nan; the CSV
    // text does carry those words.
    return std::isfinite(v) ? RealText(v) : "null";
}

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonValue(int16_t v) {
    return std::to_string(v);
}
std::string JsonValue(int32_t v) {
    return std::to_string(v);
}
std::string JsonValue(float v) {
    return JsonReal(v);
}
std::string JsonValue(bool v) {
    return v ? "true" : "false";
}
// The scalar overloads must stay declared above this template: for built-in element types,
// argument-dependent lookup finds nothing that is declared later.
template <typename T>
std::string JsonValue(std::span<const T> values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        out += (i == 0 ? "" : ", ") + JsonValue(values[i]);
    }
    return out + "]";
}
template <typename T, size_t N>
std::string JsonValue(const std::array<T, N>& values) {
    return JsonValue(std::span<const T>(values));
}
template <typename T>
std::string JsonValue(const std::vector<T>& values) {
    return JsonValue(std::span<const T>(values));
}

// Writes `"name": value` members of one object, comma-separated.
class JsonObject {
  public:
    // The indent is that of the closing brace, and members stand two spaces deeper. An object
    // nested in the outermost one is given two spaces, so its members start at column four.
    explicit JsonObject(std::string indent) : indent_(std::move(indent)) {}
    template <typename T>
    void Add(std::string_view name, const T& value) {
        AddText(name, JsonValue(value));
    }
    void AddText(std::string_view name, const std::string& text) {
        // The separator goes in front of each member but the first, so no comma is left before the
        // closing brace, where JSON forbids it.
        body_ += (body_.empty() ? "" : ",\n") + indent_ + "  " + JsonString(name) + ": " + text;
    }
    std::string Text() const { return "{\n" + body_ + "\n" + indent_ + "}"; }

  private:
    std::string indent_;
    std::string body_;
};

// Fields are listed by hand, so a new field of ScanState reaches the JSON text only when it is
// added here as well.
std::string ScanStateJson(const ScanState& s) {
    JsonObject o("  ");
    o.Add("currentPoint", s.currentPoint);
    o.Add("pointsPerScan", s.pointsPerScan);
    o.Add("scanRunning", s.scanRunning);
    o.Add("axisChannel", s.axisChannel);
    o.Add("currentScan", s.currentScan);
    o.Add("firstVisible", s.firstVisible);
    o.Add("lastVisible", s.lastVisible);
    o.Add("scansRequested", s.scansRequested);
    o.Add("axisMin", s.axisMin);
    o.Add("spareMin", s.spareMin);
    o.Add("axisSpan", s.axisSpan);
    o.Add("spareSpan", s.spareSpan);
    o.Add("scanPaused", s.scanPaused);
    o.Add("scanDiscLevel", s.scanDiscLevel);
    o.Add("scanDiscStep", s.scanDiscStep);
    o.Add("scanGateDelay", s.scanGateDelay);
    o.Add("scanGateSpare", s.scanGateSpare);
    o.Add("scanGateStep", s.scanGateStep);
    o.Add("scanPortLevel", s.scanPortLevel);
    o.Add("scanPortStep", s.scanPortStep);
    o.Add("calibrationSet", s.calibrationSet);
    o.Add("nextCalPoint", s.nextCalPoint);
    o.Add("calPoint", s.calPoint);
    o.Add("calValue", s.calValue);
    return o.Text();
}

std::string ChannelsJson(const ScanState& s) {
    JsonObject o("  ");
    o.AddText("left", JsonString(ChannelName(s.axisChannel[kLeftAxis])));
    o.AddText("right", JsonString(ChannelName(s.axisChannel[kRightAxis])));
    o.AddText("x", JsonString(ChannelName(s.axisChannel[kXAxis])));
    return o.Text();
}

// The standard deviations of a trace's points, or nothing where it holds no counts.
std::optional<std::vector<float>> Deviations(const DataFileContents& file,
                                             const std::vector<float>& trace, int16_t channel) {
    const std::optional<CountMix> mix = ChannelMix(channel);
    // The channel number alone is not enough: the stored values must also match the counts, or a
    // deviation derived from the counts would not belong to the trace.
    if (!mix || !HoldsMix(file.countsA, file.countsB, trace, *mix)) {
        return std::nullopt;
    }
    std::vector<float> sd;
    for (size_t i = 0; i < trace.size(); ++i) {
        sd.push_back(CountStandardDeviation(file.countsA[i], file.countsB[i], *mix));
    }
    return sd;
}

// A trace without deviations gives an empty cell, not a missing one, so each row keeps as many
// columns as the header.
std::string CsvCell(const std::optional<std::vector<float>>& values, size_t i) {
    return values ? RealText((*values)[i]) : "";
}

std::string JsonDeviations(const std::optional<std::vector<float>>& values, size_t n) {
    if (values) {
        return JsonValue(*values);
    }
    // One null for each point keeps the array as long as the trace it belongs to: n = 3 gives
    // [null, null, null].
    std::string out = "[";
    for (size_t i = 0; i < n; ++i) {
        out += i == 0 ? "null" : ", null";
    }
    return out + "]";
}

}  // namespace

std::string CommentText(const Comment& comment) {
    std::string_view text(comment.data(), comment.size());
    // Without a NUL, find returns npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    // For a text of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, which
    // leaves an empty string. "Run 7  " has its last nonblank at index 4 and keeps 5 characters.
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    return Cp437ToUtf8(text);
}

std::string CsvOf(const DataFileContents& file, ExportColumns columns) {
    const ScanState& s = file.scan;
    const bool deviations = columns == ExportColumns::Deviations;
    // Both traces are tested on their own, so one deviation column can be filled while the other
    // stays empty.
    const auto left = Deviations(file, file.left, s.axisChannel[kLeftAxis]);
    const auto right = Deviations(file, file.right, s.axisChannel[kRightAxis]);
    std::string csv = "point,countsA,countsB,x (" + ChannelName(s.axisChannel[kXAxis]) +
                      "),left (" + ChannelName(s.axisChannel[kLeftAxis]) + "),right (" +
                      ChannelName(s.axisChannel[kRightAxis]) + ")" +
                      (deviations ? ",sd left,sd right" : "") + "\n";
    // countsA sets the number of rows and the other arrays are read at the same index, so they
    // must be at least as long. Points are numbered from 1.
    for (size_t i = 0; i < file.countsA.size(); ++i) {
        csv += std::to_string(i + 1) + "," + std::to_string(file.countsA[i]) + "," +
               std::to_string(file.countsB[i]) + "," + RealText(file.x[i]) + "," +
               RealText(file.left[i]) + "," + RealText(file.right[i]);
        if (deviations) {
            csv += "," + CsvCell(left, i) + "," + CsvCell(right, i);
        }
        csv += "\n";
    }
    return csv;
}

std::string JsonOf(const DataFileContents& file, ExportColumns columns) {
    JsonObject o("");
    o.AddText("comment", JsonString(CommentText(file.comment)));
    o.AddText("scanState", ScanStateJson(file.scan));
    o.AddText("channels", ChannelsJson(file.scan));
    o.Add("countsA", file.countsA);
    o.Add("countsB", file.countsB);
    o.Add("x", file.x);
    o.Add("left", file.left);
    o.Add("right", file.right);
    if (columns == ExportColumns::Deviations) {
        const size_t n = file.left.size();
        o.AddText("sdLeft",
                  JsonDeviations(Deviations(file, file.left, file.scan.axisChannel[kLeftAxis]), n));
        o.AddText(
            "sdRight",
            JsonDeviations(Deviations(file, file.right, file.scan.axisChannel[kRightAxis]), n));
    }
    return o.Text() + "\n";
}
