#include "frame/end_of_run.h"

#include "files/recovery_copy.h"

void SettleEndOfRun(Program& p, EndReason reason) {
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
