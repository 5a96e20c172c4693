#pragma once
// The IEEE 488.2 status of a connection: the bits of its standard event status register (*ESR?)
// and of its status byte (*STB?), and the events its errors set by their class.

#include <cstdint>

#include "remote/scpi_error.h"

// The standard event status register.
namespace EventBit {
constexpr uint8_t kOperationComplete = 0x01;  // *OPC was sent and the acquisition has ended
constexpr uint8_t kQueryError = 0x04;         // a -400 class error
constexpr uint8_t kDeviceError = 0x08;        // a -300 class error (queue overflow, overrun)
constexpr uint8_t kExecutionError = 0x10;     // a -200 class error
constexpr uint8_t kCommandError = 0x20;       // a -100 class error
}  // namespace EventBit

// The status byte.
namespace StatusBit {
constexpr uint8_t kErrorQueued = 0x04;       // the error queue is not empty
constexpr uint8_t kMessageAvailable = 0x10;  // answer bytes wait to be read
constexpr uint8_t kEventSummary = 0x20;      // an event enabled by *ESE is set
constexpr uint8_t kMasterSummary = 0x40;     // a bit enabled by *SRE is set
}  // namespace StatusBit

// The event an error of `code`'s class sets; none for "No error".
uint8_t EventOf(ScpiCode code);

// Whether the code is a command error (-100 to -199): the rest of its line is not run.
bool IsCommandError(ScpiCode code);

struct StatusInputs {
    bool errorQueued = false;
    bool messageAvailable = false;
    uint8_t events = 0;         // the standard event status register
    uint8_t eventEnable = 0;    // *ESE
    uint8_t serviceEnable = 0;  // *SRE (its bit 6 is never enabled)
};

// The status byte those make.
uint8_t StatusByte(const StatusInputs& in);
