#pragma once
// The errors of the command server, as SCPI numbers them, and a connection's error queue with
// the standard event status register its errors set (remote/scpi_status.h has its bits).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

enum class ScpiCode : int {
    NoError = 0,
    CommandError = -100,
    InvalidCharacter = -101,
    SyntaxError = -102,
    DataTypeError = -104,
    ParameterNotAllowed = -108,
    MissingParameter = -109,
    UndefinedHeader = -113,
    HeaderSuffixOutOfRange = -114,
    ExecutionError = -200,
    SettingsConflict = -221,
    DataOutOfRange = -222,
    IllegalParameterValue = -224,
    MassStorageError = -250,
    FileNameNotFound = -256,
    FileNameError = -257,
    QueueOverflow = -350,
    InputBufferOverrun = -363,
};

struct ScpiError {
    ScpiCode code = ScpiCode::NoError;
    std::string detail;  // what was wrong, after the code's own text
};

// The code's own text ("Undefined header").
std::string_view ScpiCodeText(ScpiCode code);
// The answer to SYST:ERR?: `-113,"Undefined header; FOO"`, with a '"' in the text doubled.
std::string ErrorAnswer(const ScpiError& error);

// At most kErrorQueueLength errors, oldest first; one more replaces the newest with a queue
// overflow, as SCPI has it.
constexpr size_t kErrorQueueLength = 16;

class ErrorQueue {
  public:
    // Queues the error and sets its class's event.
    void Push(ScpiError error);
    // The oldest error, taken off the queue; "No error" when it is empty.
    ScpiError Take();
    size_t Size() const { return errors_.size(); }

    // The standard event status register: read and cleared by *ESR?, set by errors and by the
    // end of an acquisition *OPC waits for.
    void SetEvents(uint8_t bits) { events_ |= bits; }
    uint8_t Events() const { return events_; }
    uint8_t TakeEvents() { return std::exchange(events_, uint8_t{0}); }

    // *CLS: the queue and the register emptied.
    void Clear() {
        errors_.clear();
        events_ = 0;
    }

  private:
    std::deque<ScpiError> errors_;
    uint8_t events_ = 0;
};
