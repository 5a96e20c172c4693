/*
 * Moves the acquisition between memory and disk in an order that leaves memory as it was on
 * failure: loading decodes the whole file before anything is replaced, and storing gives up the
 * recovery copy only after the write succeeded.
 */
#include "files/data_files.h"

#include "base/safe_file.h"
#include "display/autoscale.h"
#include "display/plot.h"
#include "files/disk_files.h"
#include "files/recovery_copy.h"

void StoreDataFile(Program& p, const std::string& fullName, const Comment& comment) {
    const std::string bytes = EncodeDataFile(comment, p.scan, p.data, p.traces);
    if (!WriteFileSafely(DiskPath(p, fullName).string(), bytes).ok) {
        FileErrorMessage(p, fullName);
        return;
    }
    DropRecoveryCopy(p);
}

void LoadDataFile(Program& p, const std::string& fullName) {
    const FileRead read = ReadRegularFile(DiskPath(p, fullName).string(), kMaxDataFileBytes);
    const auto contents = read.outcome.ok ? DecodeDataFile(read.bytes) : std::nullopt;
    if (!contents) {
        FileErrorMessage(p, fullName);
        return;
    }
    // Must come before TakeDataFile, which overwrites the scan, data and traces.
    LeaveRecoveryCopy(p);
    TakeDataFile(p, *contents);
}

void TakeDataFile(Program& p, const DataFileContents& contents) {
    ApplyDataFile(contents, p.scan, p.data, p.traces);
    DrawAxis(p, 1);
    DrawAxis(p, 2);
    ApplyRange(p, 3);
    ShowFileComment(p, contents.comment);
}
