#include "files/records/data_file.h"

#include <algorithm>
#include <span>

#include "base/byte_codec.h"
#include "display/records/display_channel.h"

namespace {

constexpr int kLeftAxis = 1;
constexpr int kRightAxis = 2;
constexpr int kXAxis = 3;

// The five arrays of N entries follow one another in this order.
enum Array : size_t { kCountsA, kCountsB, kX, kLeft, kRight };

// Entries are 4 bytes wide, so with n = 100 entry 5 of kX lies at 194 + 4 * (2 * 100 + 5) = 1014.
// Each array's start depends on n, so a file must be read with the n it was written with.
size_t ArrayOffset(Array array, size_t n, size_t index) {
    return kDataHeaderSize + 4 * (array * n + index);
}

std::span<uint8_t> Bytes(std::string& s) {
    return {reinterpret_cast<uint8_t*>(s.data()), s.size()};
}

std::span<const uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A zero or negative count gives 0; cast directly, -1 would become a huge size_t and the loops
// would run far past the arrays.
size_t PointsOf(int16_t pointsPerScan) {
    return pointsPerScan < 1 ? 0 : static_cast<size_t>(pointsPerScan);
}

bool Within(int value, int lowest, int highest) {
    return lowest <= value && value <= highest;
}

// The numbers that count or pick points, channels and calibration slots, as acquisitions leave
// them: their limits are those of the 2000 points memory holds, of the visible range as it is
// found, of the channel lists and of the two slots. The number of scans asked for is taken as
// typed, and no more points than the file holds are replotted (ApplyDataFile).
bool CountsAndIndexesHold(const ScanState& s) {
    const bool progress =
        s.pointsPerScan <= kMaxPoints && s.currentPoint >= 1 && s.currentScan >= 1;
    const bool visible = Within(s.firstVisible, 1, kMaxPoints + 1) &&
                         Within(s.lastVisible, s.firstVisible - 1, kMaxPoints);
    const bool channels = Within(s.axisChannel[0], kChannelNull, kChannelPort2) &&
                          Within(s.axisChannel[1], kChannelNull, kChannelPort2) &&
                          Within(s.axisChannel[2], kChannelNull, kChannelCal);
    const bool calibration = Within(s.nextCalPoint, 0, 1) && Within(s.calPoint[0], 0, kMaxPoints) &&
                             Within(s.calPoint[1], 0, kMaxPoints);
    return progress && visible && channels && calibration;
}

}  // namespace

Comment CommentOf(std::string_view text) {
    Comment comment;
    comment.fill(' ');
    std::copy_n(text.begin(), std::min(text.size(), kCommentLength), comment.begin());
    return comment;
}

size_t DataFileSize(int pointsPerScan) {
    return kDataHeaderSize + kDataBytesPerPoint * static_cast<size_t>(std::max(pointsPerScan, 0));
}

std::string EncodeDataFile(const Comment& comment, const ScanState& scan, const ScanData& data,
                           const TraceValues& traces) {
    const size_t n = PointsOf(scan.pointsPerScan);
    std::string file(DataFileSize(static_cast<int>(n)), '\0');
    std::copy(comment.begin(), comment.end(), file.begin());
    const auto state = EncodeScanState(scan);
    std::copy(state.begin(), state.end(), file.begin() + kCommentLength);
    const auto out = Bytes(file);
    for (size_t i = 0; i < n; ++i) {
        const size_t point = i + 1;
        PutInt32(out, ArrayOffset(kCountsA, n, i), data.countsA[point]);
        PutInt32(out, ArrayOffset(kCountsB, n, i), data.countsB[point]);
        PutFloat(out, ArrayOffset(kX, n, i), traces.values[kXAxis][point]);
        PutFloat(out, ArrayOffset(kLeft, n, i), traces.values[kLeftAxis][point]);
        PutFloat(out, ArrayOffset(kRight, n, i), traces.values[kRightAxis][point]);
    }
    return file;
}

std::optional<DataFileContents> DecodeDataFile(std::string_view bytes) {
    if (bytes.size() < kDataHeaderSize) {
        return std::nullopt;
    }
    const auto in = Bytes(bytes);
    DataFileContents c;
    std::copy_n(bytes.begin(), kCommentLength, c.comment.begin());
    c.scan = DecodeScanState(in.subspan(kCommentLength).first<kScanStateSize>());
    if (!CountsAndIndexesHold(c.scan) || bytes.size() < DataFileSize(c.scan.pointsPerScan)) {
        return std::nullopt;
    }
    const size_t n = PointsOf(c.scan.pointsPerScan);
    for (size_t i = 0; i < n; ++i) {
        c.countsA.push_back(GetInt32(in, ArrayOffset(kCountsA, n, i)));
        c.countsB.push_back(GetInt32(in, ArrayOffset(kCountsB, n, i)));
        c.x.push_back(GetFloat(in, ArrayOffset(kX, n, i)));
        c.left.push_back(GetFloat(in, ArrayOffset(kLeft, n, i)));
        c.right.push_back(GetFloat(in, ArrayOffset(kRight, n, i)));
    }
    return c;
}

void ApplyDataFile(const DataFileContents& contents, ScanState& scan, ScanData& data,
                   TraceValues& traces) {
    scan = contents.scan;
    const size_t n = contents.countsA.size();
    // One past the stored points, and never past the last point memory holds, where a scan that
    // goes on would count.
    const auto lastPoint = static_cast<int16_t>(std::min<size_t>(n + 1, kMaxPoints));
    scan.currentPoint = std::min(scan.currentPoint, lastPoint);
    for (size_t i = 0; i < n; ++i) {
        const size_t point = i + 1;
        data.countsA[point] = contents.countsA[i];
        data.countsB[point] = contents.countsB[i];
        traces.values[kXAxis][point] = contents.x[i];
        traces.values[kLeftAxis][point] = contents.left[i];
        traces.values[kRightAxis][point] = contents.right[i];
    }
}
