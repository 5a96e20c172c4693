#include "remote/commands/remote_commands.h"

#include <array>
#include <span>

#include "base/version.h"
#include "display/channels.h"
#include "files/file_names.h"
#include "frame/dialogs/dialogs.h"
#include "frame/screen/screen.h"
#include "remote/commands/analysis_commands.h"
#include "remote/commands/command_arguments.h"
#include "remote/commands/display_commands.h"
#include "remote/commands/file_commands.h"
#include "remote/commands/fit_commands.h"
#include "remote/commands/lock_commands.h"
#include "remote/commands/remote_control.h"
#include "remote/commands/setting_commands.h"
#include "remote/commands/trace_commands.h"
#include "scan/scan_control.h"
#include "settings/settings_exchange.h"

namespace {

using enum Access;

Handled Identify(Request& r) {
    r.Answer("QL785," + r.control.link() + ",0," + std::string(ProgramVersion()));
    return Handled::Done;
}

Handled Version(Request& r) {
    r.Answer(std::string(ProgramVersion()));
    return Handled::Done;
}

Handled ClearStatus(Request& r) {
    r.connection.errors.Clear();
    return Handled::Done;
}

// Whether an acquisition is collecting points: *OPC? and *WAI wait until it is not. A paused
// one counts as stopped, as the Python client's wait() has it: it ends only when a client or the
// keyboard resumes it, and waiting for that would hold the very connection that could.
bool AcquisitionCollecting(const Program& p) {
    return p.scan.scanRunning && !p.scan.scanPaused;
}

Handled OperationComplete(Request& r) {
    if (AcquisitionCollecting(r.p)) {
        return Handled::Hold;
    }
    r.Answer("1");
    return Handled::Done;
}

Handled WaitToContinue(Request& r) {
    if (AcquisitionCollecting(r.p)) {
        return Handled::Hold;
    }
    return Handled::Done;
}

Handled NextError(Request& r) {
    r.Answer(ErrorAnswer(r.connection.errors.Take()));
    return Handled::Done;
}

Handled Exit(Request& r) {
    QuitProgram(r.p);
}

Handled Stream(Request& r) {
    if (!ParameterCount(r, 1, 1) || !WordChoice(r, 0, {"ON"})) {
        return Handled::Done;
    }
    r.connection.streaming = true;
    return Handled::Done;
}

Handled SetScanCount(Request& r) {
    if (!ParameterCount(r, 1, 1)) {
        return Handled::Done;
    }
    if (r.p.scan.scanRunning || r.p.scan.scanPaused) {
        r.Fail(ScpiCode::SettingsConflict, "an acquisition is under way");
        return Handled::Done;
    }
    if (const auto scans = WholeNumber(r, 0, 1, 32767)) {
        r.p.scan.scansRequested = static_cast<int16_t>(*scans);
    }
    return Handled::Done;
}

Handled ScanCount(Request& r) {
    r.Answer(std::to_string(r.p.scan.scansRequested));
    return Handled::Done;
}

Handled Start(Request& r) {
    const ScanState& s = r.p.scan;
    if (s.scanPaused) {
        r.Fail(ScpiCode::SettingsConflict, "the acquisition is paused (SCAN:RES resumes it)");
    } else if (s.scanRunning) {
        r.Fail(ScpiCode::SettingsConflict, "an acquisition is running");
    } else if (!ScanMayStart(s)) {
        r.Fail(ScpiCode::SettingsConflict, std::string(Trimmed(kMustResetText)));
    } else {
        StartAcquisition(r.p);
        DrawMenuBar(r.p);
    }
    return Handled::Done;
}

Handled Pause(Request& r) {
    if (!r.p.scan.scanRunning || r.p.scan.scanPaused) {
        r.Fail(ScpiCode::SettingsConflict, "no acquisition is running");
        return Handled::Done;
    }
    PauseScan(r.p);
    DrawMenuBar(r.p);
    return Handled::Done;
}

Handled Resume(Request& r) {
    if (!r.p.scan.scanPaused) {
        r.Fail(ScpiCode::SettingsConflict, "no acquisition is paused");
        return Handled::Done;
    }
    ResumeScan(r.p);
    DrawMenuBar(r.p);
    return Handled::Done;
}

Handled Reset(Request& r) {
    ResetAcquisition(r.p);
    DrawMenuBar(r.p);
    return Handled::Done;
}

const char* StateName(const ScanState& s) {
    if (s.scanPaused) {
        return "PAUSED";
    }
    if (s.scanRunning) {
        return "RUNNING";
    }
    return AcquisitionHeld(s) ? "DONE" : "IDLE";
}

Handled ScanStatus(Request& r) {
    const ScanState& s = r.p.scan;
    r.Answer(std::string(StateName(s)) + "," + std::to_string(s.currentScan) + "," +
             std::to_string(s.currentPoint) + "," + std::to_string(s.pointsPerScan) + "," +
             std::to_string(s.scansRequested));
    return Handled::Done;
}

constexpr auto kCommands = std::to_array<RemoteCommand>({
    {"*IDN?", Anytime, Identify},
    {"*CLS", Anytime, ClearStatus},
    {"*OPC?", Anytime, OperationComplete},
    {"*WAI", Anytime, WaitToContinue},
    {"SYSTem:ERRor[:NEXT]?", Anytime, NextError},
    {"SYSTem:VERSion?", Anytime, Version},
    {"SYSTem:EXIT", BetweenKeys, Exit},
    {"SYSTem:STREam", Anytime, Stream},
    {"SYSTem:LOCK", Anytime, SetLock},
    {"SYSTem:LOCK?", Anytime, LockState},
    {"SETTings:ALL?", Anytime, AllSettings},
    {"SETTings:<>", BetweenKeys, SetSetting},
    {"SETTings:<>?", Anytime, Setting},
    {"SCAN:COUNt", BetweenKeys, SetScanCount},
    {"SCAN:COUNt?", Anytime, ScanCount},
    {"INITiate[:IMMediate]", BetweenKeys, Start},
    {"SCAN:PAUSe", BetweenKeys, Pause},
    {"SCAN:RESume", BetweenKeys, Resume},
    {"SCAN:RESET", BetweenKeys, Reset},
    {"SCAN:STATe?", Anytime, ScanStatus},
    {"TRACe:POINts?", Anytime, TracePoints},
    {"TRACe:DATA?", Anytime, TraceData},
    {"TRACe:ERRors?", Anytime, TraceDeviations},
    {"FORMat[:DATA]", Anytime, SetDataForm},
    {"FORMat[:DATA]?", Anytime, DataForm},
    {"MMEMory:STORe:DATA", BetweenKeys, StoreData},
    {"MMEMory:LOAD:DATA", BetweenKeys, LoadData},
    {"MMEMory:STORe:SETTings", BetweenKeys, StoreSettings},
    {"MMEMory:LOAD:SETTings", BetweenKeys, LoadSettings},
    {"MMEMory:CATalog?", Anytime, Catalog},
    {"MMEMory:CDIRectory", BetweenKeys, SetDataPath},
    {"MMEMory:CDIRectory?", Anytime, DataPath},
    {"CALCulate:SMOothing", BetweenKeys, Smooth},
    {"CALCulate:STATistics?", Anytime, Statistics},
    {"CALCulate:FIT", BetweenKeys, Fit},
    {"CALCulate:FIT:PARameters?", Anytime, FitParameters},
    {"CALCulate:FIT:ERRors?", Anytime, FitErrors},
    {"CALCulate:FIT:CHIsquare?", Anytime, FitChiSquare},
    {"CALCulate:FIT:RCHIsquare?", Anytime, FitReducedChiSquare},
    {"CALCulate:FIT:WEIGhting", BetweenKeys, SetWeighting},
    {"CALCulate:FIT:WEIGhting?", Anytime, Weighting},
    {"HCOPy:DATA?", Anytime, Picture},
    {"DISPlay:AXIS#:CHANnel", BetweenKeys, SetAxisChannel},
    {"DISPlay:AXIS#:CHANnel?", Anytime, AxisChannelName},
    {"DISPlay:AXIS#:RANGe", BetweenKeys, SetAxisRange},
    {"DISPlay:AXIS#:RANGe?", Anytime, AxisRangeOf},
    {"DISPlay:AXIS#:ZOOM", BetweenKeys, ZoomAxisRange},
    {"DISPlay:AXIS#:AUTO", BetweenKeys, AutoScaleAxis},
    {"LABel:TEXT", BetweenKeys, Label},
    {"TRACe:POINt:VALue", BetweenKeys, SetPointValue},
    {"CALCulate:XCALibration", BetweenKeys, SetCalibration},
    {"CALCulate:XCALibration?", Anytime, Calibration},
    {"CALCulate:ARIThmetic", BetweenKeys, Arithmetic},
});

}  // namespace

std::span<const RemoteCommand> RemoteCommands() {
    return kCommands;
}
