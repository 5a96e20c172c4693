#include "files/recovery_copy.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "base/keys.h"
#include "base/quoted_text.h"
#include "base/safe_file.h"
#include "files/disk_files.h"
#include "frame/dialogs/dialogs.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"

namespace {

std::string RecoveryPath(const Program& p) {
    return DiskPath(p, p.recovery.fullName).string();
}

// The event log says what became of each copy, so a run can be followed (and tested) copy by
// copy.
void Note(Program& p, const std::string& what) {
    p.host.NoteEvent("recovery copy " + QuotedText(p.recovery.fullName) + " " + what);
}

// How far the copied acquisition had gone, shown as the comment when it is loaded.
Comment RecoveryComment(const ScanState& s, AcquisitionStep step) {
    const int done = step == AcquisitionStep::ScanEnd ? s.pointsPerScan : s.currentPoint - 1;
    return CommentOf("Recovery copy: scan " + std::to_string(s.currentScan) + " of " +
                     std::to_string(s.scansRequested) + ", " + std::to_string(done) + " of " +
                     std::to_string(s.pointsPerScan) + " points");
}

// A line on the prompt line in the highlight pen, with a beep, and `box` in a message box that
// waits for a key; then the menu bar again.
void Report(Program& p, const std::string& line, const char* box) {
    ClearPromptLine(p);
    Beep(p.host);
    SetPen(p, Pen::Highlight);
    GfxDrawString(p.gfx, line.c_str());
    MessageBox(p, box);
    SetPen(p, Pen::Normal);
    DrawMenuBar(p);
}

enum class FailureBox { Shown, None };

// The copy written now; whether it was. A failure is shown once until a copy is written again (a
// box at every attempt would stop the scan), and not at all at the end of the run, where no key
// can answer a box.
bool WriteCopy(Program& p, AcquisitionStep step, FailureBox box = FailureBox::Shown) {
    RecoveryState& r = p.recovery;
    const std::string bytes =
        EncodeDataFile(RecoveryComment(p.scan, step), p.scan, p.data, p.traces);
    const FileOutcome written = WriteFileSafely(RecoveryPath(p), bytes);
    if (written.ok) {
        r.file = RecoveryFile::Current;
        r.writeFailed = false;
        Note(p, "scan " + std::to_string(p.scan.currentScan) + " point " +
                    std::to_string(p.scan.currentPoint));
        return true;
    }
    Note(p, "failed: " + written.message);
    if (!r.writeFailed && box == FailureBox::Shown) {
        r.writeFailed = true;
        Report(p, " Recovery copy " + r.fullName + " cannot be written",
               " The scan goes on without it ");
    }
    return false;
}

// Loads the copy with its scan stopped: the counter was set up anew at this start, so the
// points it had not yet delivered are gone.
void LoadCopy(Program& p, DataFileContents contents, TakeContents take) {
    contents.scan.scanRunning = false;
    contents.scan.scanPaused = false;
    take(p, contents);
    p.recovery.file = RecoveryFile::Current;
}

}  // namespace

std::optional<DataFileContents> DecodeRecoveryCopy(std::string_view bytes) {
    auto contents = DecodeDataFile(bytes);
    if (!contents || bytes.size() != DataFileSize(contents->scan.pointsPerScan)) {
        return std::nullopt;
    }
    return contents;
}

void OfferRecoveryCopy(Program& p, TakeContents take) {
    RecoveryState& r = p.recovery;
    r.fullName = std::string(DataPathText(p)) + kRecoveryFileName;
    const std::string path = RecoveryPath(p);
    std::error_code ec;
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) {
        return;
    }
    const FileRead read = ReadRegularFile(path, kMaxDataFileBytes);
    const auto contents = read.outcome.ok ? DecodeRecoveryCopy(read.bytes) : std::nullopt;
    if (!contents) {
        r.file = RecoveryFile::Foreign;
        Note(p, "refused");
        Report(p, " Recovery copy " + r.fullName + " is damaged; it is left as it is",
               " Scans get no recovery copy while it is there ");
        return;
    }
    if (!p.frame.keyboard) {
        return;  // a service without keys leaves the copy as it is, as any key but F1 does
    }
    ClearPromptLine(p);
    const std::string question =
        "Interrupted scan in " + r.fullName + ": F1 to load it; anything else to leave it";
    GfxDrawString(p.gfx, question.c_str());
    GfxEvent key;
    ReadKey(p, kWait, key);
    if (key.scanCode == FunctionKeyScan(1)) {
        LoadCopy(p, *contents, take);
    }
    DrawMenuBar(p);
}

void KeepRecoveryCopy(Program& p, AcquisitionStep step) {
    RecoveryState& r = p.recovery;
    if (r.fullName.empty() || r.file == RecoveryFile::Foreign) {
        return;
    }
    if (step == AcquisitionStep::Pause || step == AcquisitionStep::Resume ||
        step == AcquisitionStep::Reset) {
        return;  // the copy holds the same points as before
    }
    if (step == AcquisitionStep::Start) {
        // The run's first point is copied at once, replacing any copy an earlier run left.
        r.lastCopyTick.reset();
        return;
    }
    const uint32_t now = p.host.Ticks();
    if (step == AcquisitionStep::Point && r.lastCopyTick &&
        now - *r.lastCopyTick < kRecoveryCopyTicks) {
        return;
    }
    r.lastCopyTick = now;
    WriteCopy(p, step);
}

bool WriteRecoveryCopyAtEnd(Program& p) {
    const RecoveryState& r = p.recovery;
    const ScanState& s = p.scan;
    if (r.fullName.empty() || r.file == RecoveryFile::Foreign || !s.scanRunning) {
        return false;
    }
    // Before the first point there is nothing to keep, and a copy an earlier run left stays.
    if (s.currentScan == 1 && s.currentPoint == 1) {
        return false;
    }
    // Paused or running, the points before the current one are complete.
    return WriteCopy(p, AcquisitionStep::Point, FailureBox::None);
}

namespace {

void RemoveCopy(Program& p) {
    p.recovery.file = RecoveryFile::Replaceable;
    std::error_code ec;
    std::filesystem::remove(RecoveryPath(p), ec);
    Note(p, ec ? "not removed: " + ec.message() : "removed");
}

}  // namespace

void DropRecoveryCopy(Program& p) {
    if (p.recovery.file == RecoveryFile::Current) {
        RemoveCopy(p);
    }
}

void LeaveRecoveryCopy(Program& p) {
    if (p.recovery.file == RecoveryFile::Current) {
        p.recovery.file = RecoveryFile::Superseded;
    }
}

void DropRecoveryCopyAtEnd(Program& p) {
    const RecoveryFile file = p.recovery.file;
    if (file == RecoveryFile::Current || file == RecoveryFile::Superseded) {
        RemoveCopy(p);
    }
}
