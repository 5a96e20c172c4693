#pragma once
// The data file: one acquisition as a byte stream of 194 + 20 x N bytes, N being the stored
// pointsPerScan (194 bytes when N < 1). The comment (60 characters, blank-padded), ScanState
// (134 bytes), then the first N entries of countsA, countsB and the x, left and right plotted
// values, in that order; integers and reals little-endian, nothing between the fields. The
// layout is the one files written under DOS have, so files go both ways unchanged.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/records/scan_state.h"

constexpr size_t kCommentLength = 60;
constexpr size_t kDataHeaderSize = kCommentLength + kScanStateSize;  // 194
constexpr size_t kDataBytesPerPoint = 20;

// A file larger than this is no data file, padded or not; it is refused without being read.
constexpr size_t kMaxDataFileBytes = 1 << 20;

using Comment = std::array<char, kCommentLength>;

// A comment of `text`, cut to 60 characters or padded with blanks.
Comment CommentOf(std::string_view text);

// 194 + 20 x max(N, 0).
size_t DataFileSize(int pointsPerScan);

// The file's bytes for the acquisition in memory; nothing is added or left out.
std::string EncodeDataFile(const Comment& comment, const ScanState& scan, const ScanData& data,
                           const TraceValues& traces);

// What a data file holds, with its N points (none when N < 1).
struct DataFileContents {
    Comment comment{};
    ScanState scan;
    std::vector<int32_t> countsA, countsB;
    std::vector<float> x, left, right;
};

// The contents of a data file's bytes; nothing for a file shorter than its layout, and nothing
// for one whose ScanState holds a count or an index no acquisition has, as the cursor, the plot
// and the scan would take it for a place in the arrays: more points than memory holds (N above
// 2000), currentPoint or currentScan below 1, firstVisible outside 1..2001, lastVisible outside
// firstVisible - 1..2000, a channel outside the lists (0..12 on the vertical axes, 0..13 on the
// x axis), nextCalPoint other than 0 or 1, a calibration point outside 0..2000. Bytes after the
// layout are ignored: copies that went through old transfer programs are padded.
std::optional<DataFileContents> DecodeDataFile(std::string_view bytes);

// Puts the contents into memory: the whole ScanState and points 1..N of the arrays; later
// entries keep theirs. A stored currentPoint above N + 1 (a file stored after the number of
// points was lowered during a scan) is limited to N + 1, and to 2000, so no point outside the
// file is replotted and a scan that goes on counts inside the arrays.
void ApplyDataFile(const DataFileContents& contents, ScanState& scan, ScanData& data,
                   TraceValues& traces);
