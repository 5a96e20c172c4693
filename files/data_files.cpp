/*
 * Writes the acquisition in the program state to a data file and brings one back. Both ways of
 * reading go through ReadContents, so the whole file is decoded before the state is touched; then
 * a recovery copy is left, scan, data and traces are replaced and the plot is redrawn. They differ
 * in how failure and the comment are shown.
 */
#include "files/data_files.h"

#include "base/safe_file.h"
#include "display/plot.h"
#include "files/disk_files.h"
#include "files/record_keeping.h"
#include "files/recovery_copy.h"

namespace {

std::optional<DataFileContents> ReadContents(Program& p, const std::string& fullName) {
    const FileRead read = ReadRegularFile(DiskPath(p, fullName).string(), kMaxDataFileBytes);
    // A failed read and bytes that do not decode both end as nullopt, so callers report them
    // alike.
    return read.outcome.ok ? DecodeDataFile(read.bytes) : std::nullopt;
}

void ApplyAndDraw(Program& p, const DataFileContents& contents) {
    LeaveRecord(p);
    ApplyDataFile(contents, p.scan, p.data, p.traces);
    DrawAxis(p, 1);
    DrawAxis(p, 2);
    ApplyRange(p, 3);
}

}  // namespace

void StoreDataFile(Program& p, const std::string& fullName, const Comment& comment) {
    if (!WriteDataFile(p, fullName, comment)) {
        FileErrorMessage(p, fullName);
    }
}

bool WriteDataFile(Program& p, const std::string& fullName, const Comment& comment) {
    const std::string bytes = EncodeDataFile(comment, p.scan, p.data, p.traces);
    if (!WriteFileSafely(DiskPath(p, fullName).string(), bytes).ok) {
        return false;
    }
    // Reached only once the file is written; after a failure the recovery copy is still there.
    DropRecoveryCopy(p);
    TitleRecord(p, comment);
    return true;
}

void LoadDataFile(Program& p, const std::string& fullName) {
    const auto contents = ReadContents(p, fullName);
    if (!contents) {
        FileErrorMessage(p, fullName);
        return;
    }
    // The copy must be taken here, after decoding has succeeded and while p still holds the
    // acquisition about to be replaced.
    LeaveRecoveryCopy(p);
    TakeDataFile(p, *contents);
}

bool ReadDataFile(Program& p, const std::string& fullName) {
    const auto contents = ReadContents(p, fullName);
    if (!contents) {
        return false;
    }
    LeaveRecoveryCopy(p);
    ApplyAndDraw(p, *contents);
    DrawFileComment(p, contents->comment);
    return true;
}

void TakeDataFile(Program& p, const DataFileContents& contents) {
    ApplyAndDraw(p, contents);
    ShowFileComment(p, contents.comment);
}
