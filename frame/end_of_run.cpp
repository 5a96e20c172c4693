#include "frame/end_of_run.h"

#include "files/record_keeping.h"
#include "files/recovery_copy.h"

void SettleEndOfRun(Program& p, EndReason reason) {
    // Whatever ends the run, the record holds what was collected and says when it ended.
    CloseRecordAtEnd(p);
    switch (reason) {
        case EndReason::Quit:
        case EndReason::WindowClosed:
            DropRecoveryCopyAtEnd(p);
            return;
        case EndReason::Stopped:
            if (!p.scan.scanRunning) {
                DropRecoveryCopyAtEnd(p);
            }
            return;
        case EndReason::ConfigMissing:
        case EndReason::ConfigMalformed:
        case EndReason::LinkLost:
        case EndReason::CounterNotFound:
        case EndReason::LinkUnavailable:
        case EndReason::ScriptEnded:
        case EndReason::Usage:
            return;
    }
}
