#include "scan/scan_control.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/number_text.h"
#include "display/channels.h"
#include "display/field/text_field.h"
#include "display/plot.h"
#include "files/recovery_copy.h"
#include "frame/dialogs/dialogs.h"
#include "frame/screen/screen.h"
#include "link/command_channel.h"

namespace {

constexpr int kCountFieldWidth = 10;
constexpr int32_t kPointNotFinished = -1;

// How many scans a typed number asks for: at least one, at most what the record holds, the
// nearest count with halves away from zero, as every count of the program is rounded.
int16_t ScansFromTyped(float typed) {
    return static_cast<int16_t>(std::lround(std::clamp(typed, 1.0f, 32767.0f)));
}

// The calls that follow the acquisition hear of the start and of each point collected.
void Tell(Program& p, AcquisitionStep step) {
    if (p.calls.acquisitionStep) {
        p.calls.acquisitionStep(step);
    }
}

void StartScan(Program& p) {
    ClearPromptLine(p);
    GfxDrawString(p.gfx, "Number of Scans: ");
    const int16_t entryX = GfxGetPenX(p.gfx);
    const int16_t entryY = GfxGetPenY(p.gfx);
    GfxDrawString(p.gfx, FormatNumber("(f7.0,a1)", p.scan.scansRequested).c_str());
    GfxMoveTo(p.gfx, entryX, entryY);
    float typed = p.scan.scansRequested;
    const NumberStatus status = NumberField(p, typed);
    if (status == NumberStatus::Cancelled) {
        return;
    }
    if (status == NumberStatus::NumberRead) {
        p.scan.scansRequested = ScansFromTyped(typed);
    }
    // The data arrays hold 2000 points; a counter set for more is told about, not overrun.
    if (p.settings.scanPoints > kMaxPoints) {
        MessageBox(p, " Only the first 2000 points are kept ");
    }
    StartAcquisition(p);
}

}  // namespace

void StartAcquisition(Program& p) {
    p.scan.pointsPerScan = static_cast<int16_t>(std::min<int>(p.settings.scanPoints, kMaxPoints));
    p.scan.currentScan = 1;
    for (int i = 1; i <= p.scan.pointsPerScan; ++i) {
        p.data.countsA[i] = 0;
        p.data.countsB[i] = 0;
    }
    CopyScanParameters(p.settings, p.scan);
    p.scan.scanRunning = true;
    Tell(p, AcquisitionStep::Start);
    Beep(p.host);
    SendCommand(p, "NE0;CS\r");
    p.settings.scanEndAction = 0;
}

namespace {

// The count of one counter at the current point; nothing when the reply is not a number.
std::optional<int32_t> QueryCount(Program& p, const char* counter, const std::string& pointText) {
    SendCommand(p, counter);
    SendCommand(p, pointText);
    ReadReply(p);
    return ReadIntegerField(ReplyText(p.reply), kCountFieldWidth);
}

int32_t AddCounts(int32_t total, int32_t count) {
    // Sums of many scans wrap as the counter's 32-bit totals do, without undefined behaviour.
    return static_cast<int32_t>(static_cast<uint32_t>(total) + static_cast<uint32_t>(count));
}

void FinishPoint(Program& p) {
    ScanState& s = p.scan;
    if (s.currentPoint < s.pointsPerScan) {
        ++s.currentPoint;
        Tell(p, AcquisitionStep::Point);
        return;
    }
    // Told while the state still shows the finished scan, with its sums over every point.
    Tell(p, AcquisitionStep::ScanEnd);
    if (s.currentScan >= s.scansRequested) {
        s.scanRunning = false;
        DrawMenuBar(p);
        Beep(p.host);
        return;
    }
    ++s.currentScan;
    s.currentPoint = 1;
    SendCommand(p, "CR;CS\r");
}

}  // namespace

void ScanKey(Program& p) {
    const ScanState& s = p.scan;
    if (s.scanPaused) {
        ResumeScan(p);
    } else if (s.scanRunning) {
        PauseScan(p);
    } else if (ScanMayStart(s)) {
        StartScan(p);
    } else {
        MessageBox(p, kMustResetText);
    }
}

bool ScanMayStart(const ScanState& s) {
    // A scan of a single point never leaves point 1, so point 1 alone allows a start (a
    // finished one-point scan can therefore be started again without a reset).
    return !s.scanRunning && !s.scanPaused &&
           (s.currentPoint < s.pointsPerScan || s.currentPoint == 1);
}

void PauseScan(Program& p) {
    p.scan.scanPaused = true;
    SendCommand(p, "CH\r");
    Tell(p, AcquisitionStep::Pause);
}

void ResumeScan(Program& p) {
    p.scan.scanPaused = false;
    CopyScanParameters(p.settings, p.scan);
    SendCommand(p, "CS\r");
    Tell(p, AcquisitionStep::Resume);
}

void AbortAcquisition(Program& p) {
    if (!p.scan.scanPaused) {
        SendCommand(p, "CH\r");
    }
    p.scan.scanRunning = false;
    p.scan.scanPaused = false;
}

void ResetScan(Program& p) {
    ErasePlotInterior(p);
    p.scan.currentPoint = 1;
    p.scan.currentScan = 1;
    p.scan.scanRunning = false;
    p.scan.scanPaused = false;
    p.fit.fitActive = false;
    SendCommand(p, "CR\r");
}

void ResetAcquisition(Program& p) {
    ResetScan(p);
    DropRecoveryCopy(p);
    Tell(p, AcquisitionStep::Reset);
}

ScanService ServiceScan(Program& p) {
    ScanState& s = p.scan;
    if (!s.scanRunning || s.scanPaused) {
        return ScanService::Idle;
    }
    const int point = s.currentPoint;
    const std::string pointText = PointText(point);
    // A garbled answer to the A query is asked again like a point not finished; a garbled B
    // count adds nothing.
    const int32_t countA = QueryCount(p, "QA", pointText).value_or(kPointNotFinished);
    if (countA == kPointNotFinished) {
        return ScanService::Busy;
    }
    // Both counts are in before either is added: a link lost between them leaves the sums (and
    // the recovery copy written at that end) holding whole points only.
    const int32_t countB = QueryCount(p, "QB", pointText).value_or(0);
    BeginLivePoint(p, point);
    p.data.countsA[point] = AddCounts(p.data.countsA[point], countA);
    CountPassPoint(p.record, point, countA, countB);
    p.data.countsB[point] = AddCounts(p.data.countsB[point], countB);
    StorePointValues(p.scan, p.data, p.traces, point);
    FinishLivePoint(p, point);
    FinishPoint(p);
    return ScanService::Busy;
}
