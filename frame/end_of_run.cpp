/*
 * Settles the acquisition record and the recovery copy according to why the run ended, and reports
 * whether a copy was written. The record is closed first for every reason; the copy is then
 * dropped, written or left untouched.
 */
#include "frame/end_of_run.h"

#include "files/record_keeping.h"
#include "files/recovery_copy.h"

RecoveryAtEnd SettleEndOfRun(Program& p, EndReason reason) {
    // Whatever ends the run, the record holds what was collected and says when it ended.
    CloseRecordAtEnd(p);
    switch (reason) {
        case EndReason::Quit:
        case EndReason::WindowClosed:
            DropRecoveryCopyAtEnd(p);
            return RecoveryAtEnd::None;
        case EndReason::Stopped:
        case EndReason::ClientExit:
            if (!p.scan.scanRunning) {
                DropRecoveryCopyAtEnd(p);
                return RecoveryAtEnd::None;
            }
            // A copy that could not be written is reported as None, so no end message promises it.
            return WriteRecoveryCopyAtEnd(p) ? RecoveryAtEnd::Kept : RecoveryAtEnd::None;
        case EndReason::LinkLost:
            return WriteRecoveryCopyAtEnd(p) ? RecoveryAtEnd::Kept : RecoveryAtEnd::None;
        case EndReason::ConfigMissing:
        case EndReason::ConfigMalformed:
        case EndReason::CounterNotFound:
        case EndReason::LinkUnavailable:
        case EndReason::ScriptEnded:
        case EndReason::Usage:
            return RecoveryAtEnd::None;
    }
    return RecoveryAtEnd::None;
}
