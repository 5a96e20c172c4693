/*
 * Turns one data file into an HDF5 record. The input is read and decoded first, so a bad file is
 * reported before an output is created. The header is filled from the scan state, and the stored
 * totals are then written as a single pass: begin, add the points, end, write totals, set the
 * title, close. Failures go through Failed, which prints the reason and gives the exit status.
 */
#include "files/export/record_export.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "base/safe_file.h"
#include "base/version.h"
#include "files/export/export_tool.h"
#include "files/records/data_file.h"
#include "record/hdf5_record.h"
#include "record/record_fields.h"

namespace {

std::string CommentText(const Comment& comment) {
    std::string text(comment.data(), comment.size());
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    // A comment of blanks only gives npos + 1 = 0, so everything is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The data file holds no time of its own: its last change stands for the acquisition's end.
std::chrono::system_clock::time_point ChangedAt(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return std::chrono::system_clock::now();
    }
    return std::chrono::system_clock::from_time_t(st.st_mtime);
}

int Failed(std::ostream& err, const std::string& why) {
    err << "ql530-export: " << why << "\n";
    return kExportSomeFailed;
}

}  // namespace

int ExportRecord(const std::string& output, const std::string& input, std::ostream& err) {
    const FileRead read = ReadRegularFile(input, kMaxDataFileBytes);
    if (!read.outcome.ok) {
        return Failed(err, read.outcome.message);
    }
    const auto contents = DecodeDataFile(read.bytes);
    if (!contents) {
        return Failed(err, input + ": not a data file");
    }
    const ScanState& s = contents->scan;
    // This one time serves as the start in the header and again as the time given to Close.
    const std::string time = IsoTime(ChangedAt(input));
    RecordHeader h;
    h.fileName = std::filesystem::path(output).filename().string();
    h.creator = "ql530-export " + std::string(ProgramVersion());
    h.programName = "ql530-export";
    h.startTime = time;
    h.points = s.pointsPerScan;
    h.scan = ScanRecordFields(s);
    h.link = {{"kind", "data file"}, {"description", input}};
    // A scan stored while running or paused counts the passes up to currentScan, a finished one
    // those requested: paused in pass 3 of 8, the note says 3.
    const int passes = s.scanRunning || s.scanPaused ? s.currentScan : s.scansRequested;
    h.passesNote = "unknown: the one pass is the data file's totals, the sum of " +
                   std::to_string(passes) + " pass(es) not kept one by one";
    auto made = CreateHdf5Record(output, h);
    // The variant holds either the reason for the failure or the record, so the get below succeeds
    // once this test is passed.
    if (auto* why = std::get_if<std::string>(&made)) {
        return Failed(err, *why);
    }
    AcquisitionRecord& record = *std::get<std::unique_ptr<AcquisitionRecord>>(made);
    record.BeginPass(1, 0.0);
    const std::vector<int32_t>& a = contents->countsA;
    const std::vector<int32_t>& b = contents->countsB;
    // Stops at the shorter array. Index 0 is point 1, and SteppedAt is given that same number.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int point = static_cast<int>(i) + 1;
        record.AddPoint(point, a[i], b[i], SteppedAt(s, point));
    }
    record.EndPass(0.0);
    record.WriteTotals(a, b);
    record.SetTitle(CommentText(contents->comment));
    record.Close(time);
    // The calls above are not checked one by one; the fault is asked for after Close, so that a
    // failure in closing is seen as well.
    if (record.Fault()) {
        return Failed(err, *record.Fault());
    }
    return kExportDone;
}
