/*
 * Sorts error codes by their hundreds and condenses a connection's state into one status byte,
 * computed afresh from the inputs at each call.
 */
#include "remote/scpi_status.h"

namespace {

int ClassOf(ScpiCode code) {
    // Negated first, then truncated: -113 gives 1, and 0 gives 0, which sets no event.
    return -code.number / 100;
}

}  // namespace

uint8_t EventOf(ScpiCode code) {
    switch (ClassOf(code)) {
        case 1:
            return EventBit::kCommandError;
        case 2:
            return EventBit::kExecutionError;
        case 3:
            return EventBit::kDeviceError;
        case 4:
            return EventBit::kQueryError;
        default:
            return 0;
    }
}

bool IsCommandError(ScpiCode code) {
    return ClassOf(code) == 1;
}

uint8_t StatusByte(const StatusInputs& in) {
    uint8_t status = 0;
    if (in.errorQueued) {
        status |= StatusBit::kErrorQueued;
    }
    if (in.messageAvailable) {
        status |= StatusBit::kMessageAvailable;
    }
    if ((in.events & in.eventEnable) != 0) {
        status |= StatusBit::kEventSummary;
    }
    // Comes last because it summarises the bits set above: an event summary with serviceEnable
    // 0x20 gives 0x60.
    if ((status & in.serviceEnable & ~StatusBit::kMasterSummary) != 0) {
        status |= StatusBit::kMasterSummary;
    }
    return status;
}
