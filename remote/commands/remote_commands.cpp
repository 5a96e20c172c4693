/*
 * Binds remote headers to the handlers that run them, and holds the handlers for status,
 * identification and acquisition control. The dispatcher takes the first table entry that matches,
 * checks its access and calls its handler with a Request, through which the handler reads
 * parameters, answers or fails. The returned value steers the connection: Done moves on to the
 * next command, Hold stops the connection and tries the same command again on a later pass, and
 * Await leaves the command pending while later lines may run. Handlers share the program's scan
 * state and the connection's session.
 */
#include "remote/commands/remote_commands.h"

#include <sys/socket.h>

#include <array>
#include <limits>
#include <span>

#include "base/version.h"
#include "display/channels.h"
#include "files/file_names.h"
#include "frame/dialogs/dialogs.h"
#include "frame/screen/screen.h"
#include "link/command_channel.h"
#include "remote/commands/analysis_commands.h"
#include "remote/commands/command_arguments.h"
#include "remote/commands/display_commands.h"
#include "remote/commands/file_commands.h"
#include "remote/commands/fit_commands.h"
#include "remote/commands/lock_commands.h"
#include "remote/commands/record_commands.h"
#include "remote/commands/remote_control.h"
#include "remote/commands/setting_commands.h"
#include "remote/commands/stream_lines.h"
#include "remote/commands/trace_commands.h"
#include "remote/scpi_status.h"
#include "scan/scan_control.h"
#include "settings/records/command_tables.h"
#include "settings/settings_exchange.h"

namespace {

using enum Access;

// The largest int16_t, so the cast into scansRequested loses nothing.
constexpr int64_t kMostScans = 32767;

Handled Identify(Request& r) {
    r.Answer("QL785 Developers,QL785,0," + std::string(ProgramVersion()));
    return Handled::Done;
}

Handled Link(Request& r) {
    r.Answer(QuotedString(r.control.link()));
    return Handled::Done;
}

Handled Version(Request& r) {
    r.Answer(std::string(ProgramVersion()));
    return Handled::Done;
}

Handled ClearStatus(Request& r) {
    // The enable registers live in the session and keep their values.
    r.connection.errors.Clear();
    return Handled::Done;
}

Handled EventStatus(Request& r) {
    // Takes the events rather than looking at them: reading the register clears it, so a second
    // *ESR? reports only what came since.
    r.Answer(std::to_string(r.connection.errors.TakeEvents()));
    return Handled::Done;
}

// *ESE and *SRE: a register of 8 bits.
Handled SetEnable(Request& r, uint8_t& enable) {
    if (!ParameterCount(r, 1, 1)) {
        return Handled::Done;
    }
    // The range keeps the cast lossless. When no valid number comes back, the register keeps its
    // old value.
    if (const auto bits = WholeNumber(r, 0, 0, 255, 0)) {
        enable = static_cast<uint8_t>(*bits);
    }
    return Handled::Done;
}

Handled SetEventEnable(Request& r) {
    return SetEnable(r, r.connection.session.eventEnable);
}

Handled EventEnable(Request& r) {
    r.Answer(std::to_string(r.connection.session.eventEnable));
    return Handled::Done;
}

Handled SetServiceEnable(Request& r) {
    SetEnable(r, r.connection.session.serviceEnable);
    // The summary bit is derived from the others and cannot enable itself, so it is masked out
    // after the store: with it at bit 6, as in IEEE 488.2, *SRE 255 is kept as 191. When SetEnable
    // stored nothing this changes nothing, as the bit is already clear.
    r.connection.session.serviceEnable &= static_cast<uint8_t>(~StatusBit::kMasterSummary);
    return Handled::Done;
}

Handled ServiceEnable(Request& r) {
    r.Answer(std::to_string(r.connection.session.serviceEnable));
    return Handled::Done;
}

Handled StatusByteOf(Request& r) {
    // Const, because a status query must not consume what it reports: it uses Events() where *ESR?
    // uses TakeEvents().
    const RemoteConnection& c = r.connection;
    r.Answer(std::to_string(StatusByte({c.errors.Size() > 0, c.HasOutput(), c.errors.Events(),
                                        c.session.eventEnable, c.session.serviceEnable})));
    return Handled::Done;
}

Handled OperationCompleteEvent(Request& r) {
    // The flag must be set before the call, which does nothing without it. With no acquisition
    // under way the event is set at once; otherwise the flag stays and the server's later passes
    // call NoteOperationComplete again until the acquisition has ended.
    r.connection.session.operationPending = true;
    NoteOperationComplete(r.p, r.connection);
    return Handled::Done;
}

Handled OperationComplete(Request& r) {
    if (AcquisitionUnderWay(r.p)) {
        // The handler is run again on later turns until the acquisition ends. In the meantime the
        // rest of its own line waits, while the client's next lines run; their answers are kept
        // back until this one is out, so answers leave in the order of the lines.
        return Handled::Await;
    }
    r.Answer("1");
    return Handled::Done;
}

Handled WaitToContinue(Request& r) {
    // Hold, unlike Await, also stops the client's later lines; other connections go on. In
    // "INIT;*WAI;TRAC:DATA? A" the trace is therefore read only after the acquisition has ended,
    // and a paused one still counts as under way.
    return AcquisitionUnderWay(r.p) ? Handled::Hold : Handled::Done;
}

// *RST: the acquisition reset, the connection's forms and *OPC to their defaults. The counter's
// settings stay: a lab's set-up is not a client's to wipe.
Handled ResetDevice(Request& r) {
    ResetAcquisition(r.p);
    DrawMenuBar(r.p);
    ScpiSession& session = r.connection.session;
    session.form = DataForm::Ascii;
    session.order = ByteOrder::Swapped;
    // Dropped before the next pass looks at it, so an *OPC that was waiting for the acquisition
    // just reset does not report it as complete.
    session.operationPending = false;
    return Handled::Done;
}

// *TST?: 0 when the counter answers its settings-changed query with a number, 1 when it answers
// something else. A counter that does not answer at all ends the program as the link lost.
Handled SelfTest(Request& r) {
    // Marks "no number stored": if the value is still there after the query, the answer is 1. A
    // reply of 0 answers 0 at once; a reply of 3 has the settings read again first, then answers
    // 0.
    constexpr int16_t kNoNumber = std::numeric_limits<int16_t>::min();
    int16_t changed = kNoNumber;
    QueryInteger(r.p, kSettingsStatusCommand, changed);
    if (changed != kNoNumber && changed != 0) {
        ReadAllSettings(r.p);  // as the status poll would have on its turn
    }
    r.Answer(changed == kNoNumber ? "1" : "0");
    return Handled::Done;
}

Handled Abort(Request& r) {
    // With nothing under way the command is accepted silently: no error, and no abort event to the
    // streams.
    if (AcquisitionUnderWay(r.p)) {
        AbortAcquisition(r.p);
        DrawMenuBar(r.p);
        r.control.Broadcast(EventLine("abort"));
    }
    return Handled::Done;
}

Handled NextError(Request& r) {
    // Takes the error out of the connection's own queue, so repeated queries walk through it and
    // other clients' errors are untouched.
    r.Answer(ErrorAnswer(r.connection.errors.Take()));
    return Handled::Done;
}

Handled Exit(Request& r) {
    // No return value follows: the handler relies on QuitProgram not coming back.
    QuitProgram(r.p, EndReason::ClientExit);
}

Handled Stream(Request& r) {
    if (!ParameterCount(r, 1, 1)) {
        return Handled::Done;
    }
    // OFF leaves a connection as it is: a stream reads no more commands.
    if (const auto on = Boolean(r, 0); on && *on) {
        // Once this is set the dispatcher skips the rest of the line and discards further input
        // from the connection.
        r.connection.streaming = true;
        // Left to itself the system would buffer megabytes for a reader that has stopped.
        ::setsockopt(r.connection.Socket(), SOL_SOCKET, SO_SNDBUF, &kStreamSocketBuffer,
                     sizeof kStreamSocketBuffer);
    }
    return Handled::Done;
}

Handled SetScanCount(Request& r) {
    if (!ParameterCount(r, 1, 1)) {
        return Handled::Done;
    }
    // The count stays fixed from start to end, pauses included. This is tested before the number
    // is read, so during an acquisition even a bad number is reported as a conflict.
    if (r.p.scan.scanRunning || r.p.scan.scanPaused) {
        r.Fail(ScpiCode::SettingsConflict, "an acquisition is under way");
        return Handled::Done;
    }
    if (const auto scans = WholeNumber(r, 0, 1, kMostScans, 1)) {
        r.p.scan.scansRequested = static_cast<int16_t>(*scans);
    }
    return Handled::Done;
}

Handled ScanCount(Request& r) {
    if (!ParameterCount(r, 0, 1)) {
        return Handled::Done;
    }
    if (r.command.parameters.empty()) {
        r.Answer(std::to_string(r.p.scan.scansRequested));
    } else if (const auto bound = WordChoice(r, 0, {"MINimum", "MAXimum"})) {
        // The same bounds SetScanCount accepts: 1 and 32767.
        r.Answer(*bound == 0 ? "1" : std::to_string(kMostScans));
    }
    return Handled::Done;
}

Handled Start(Request& r) {
    const ScanState& s = r.p.scan;
    // Pause is tested first so that a paused acquisition gets the hint to resume, whether or not
    // scanRunning is still set. ScanMayStart is asked last, when neither flag explains the
    // refusal.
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
    // A second pause is refused too, as the acquisition is then no longer advancing.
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

// Unlike *RST this leaves the connection's data form and byte order alone, and a pending *OPC
// stays set: it is completed on a later pass, once the acquisition no longer counts as under way.
Handled Reset(Request& r) {
    ResetAcquisition(r.p);
    DrawMenuBar(r.p);
    return Handled::Done;
}

const char* StateName(const ScanState& s) {
    // Paused comes before running for the same reason as in Start. With neither flag set, an
    // acquisition still held reads DONE, and IDLE means there is none.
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
    // Clients read the fields by position, so their order is fixed: state, currentScan,
    // currentPoint, pointsPerScan, scansRequested. Values of 2, 40, 100 and 5 while running answer
    // "RUNNING,2,40,100,5".
    r.Answer(std::string(StateName(s)) + "," + std::to_string(s.currentScan) + "," +
             std::to_string(s.currentPoint) + "," + std::to_string(s.pointsPerScan) + "," +
             std::to_string(s.scansRequested));
    return Handled::Done;
}

// BetweenKeys marks changes to the program: they are refused for read-only servers, under another
// client's lock or inside a dialog, wait during an exchange with the counter, and are logged.
// Anytime entries skip all that, so they must not change what the lock protects. The first match
// wins, hence SETTings:ALL? stands before SETTings:<>?, which could otherwise take ALL for a
// setting's name. Capitals give the short form: SCAN:RESET has none, which leaves SCAN:RES to the
// resume.
constexpr auto kCommands = std::to_array<RemoteCommand>({
    {"*IDN?", Anytime, Identify},
    {"*CLS", Anytime, ClearStatus},
    {"*ESE", Anytime, SetEventEnable},
    {"*ESE?", Anytime, EventEnable},
    {"*ESR?", Anytime, EventStatus},
    {"*SRE", Anytime, SetServiceEnable},
    {"*SRE?", Anytime, ServiceEnable},
    {"*STB?", Anytime, StatusByteOf},
    {"*OPC", Anytime, OperationCompleteEvent},
    {"*OPC?", Anytime, OperationComplete},
    {"*WAI", Anytime, WaitToContinue},
    {"*RST", BetweenKeys, ResetDevice},
    {"*TST?", BetweenKeys, SelfTest},
    {"ABORt", BetweenKeys, Abort},
    {"SYSTem:LINK?", Anytime, Link},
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
    {"SCAN:PASS:EXCLude", BetweenKeys, ExcludePass},
    {"SCAN:PASS:EXCLude?", Anytime, ExcludedPasses},
    {"SCAN:PASS:INCLude", BetweenKeys, IncludePass},
    {"SCAN:PASS:COUNt?", Anytime, PassCount},
    {"TRACe:POINts?", Anytime, TracePoints},
    {"TRACe:DATA?", Anytime, TraceData},
    {"TRACe:ERRors?", Anytime, TraceDeviations},
    {"FORMat[:DATA]", Anytime, SetDataForm},
    {"FORMat[:DATA]?", Anytime, DataFormOf},
    {"FORMat:BORDer", Anytime, SetByteOrder},
    {"FORMat:BORDer?", Anytime, ByteOrderOf},
    {"MMEMory:STORe:DATA", BetweenKeys, StoreData},
    {"MMEMory:LOAD:DATA", BetweenKeys, LoadData},
    {"MMEMory:STORe:SETTings", BetweenKeys, StoreSettings},
    {"MMEMory:LOAD:SETTings", BetweenKeys, LoadSettings},
    {"MMEMory:CATalog?", Anytime, Catalog},
    {"MMEMory:CDIRectory", BetweenKeys, SetDataPath},
    {"MMEMory:CDIRectory?", Anytime, DataPath},
    {"MMEMory:RECord", BetweenKeys, SetRecordSwitch},
    {"MMEMory:RECord?", Anytime, RecordSwitchState},
    {"CALCulate:SMOothing", BetweenKeys, Smooth},
    {"CALCulate:STATistics?", Anytime, Statistics},
    {"CALCulate:FIT:MODels?", Anytime, FitModels},
    {"CALCulate:FIT", BetweenKeys, Fit},
    {"CALCulate:FIT:PARameters?", Anytime, FitParameters},
    {"CALCulate:FIT:ERRors?", Anytime, FitErrors},
    {"CALCulate:FIT:CHIsquare?", Anytime, FitChiSquare},
    {"CALCulate:FIT:STATistics?", Anytime, FitStatistics},
    {"CALCulate:FIT:RCHIsquare?", Anytime, FitReducedChiSquare},
    {"CALCulate:FIT:WEIGhting", BetweenKeys, SetWeighting},
    {"CALCulate:FIT:WEIGhting?", Anytime, Weighting},
    {"CALCulate:FIT:WEIGhting:DESCription?", Anytime, WeightingAdvice},
    {"CALCulate:FIT:NOTE?", Anytime, FitNotes},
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
    // The table is a constant with static storage, so the span and pointers to its entries stay
    // valid as long as the program runs.
    return kCommands;
}

bool AcquisitionUnderWay(const Program& p) {
    return p.scan.scanRunning || p.scan.scanPaused;
}

void NoteOperationComplete(const Program& p, RemoteConnection& c) {
    // Called by *OPC itself and for each connection at the start of a server pass. Clearing the
    // flag makes the event come once: two *OPC sent during one acquisition set it a single time at
    // its end.
    if (c.session.operationPending && !AcquisitionUnderWay(p)) {
        c.session.operationPending = false;
        c.errors.SetEvents(EventBit::kOperationComplete);
    }
}
