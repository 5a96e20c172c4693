#pragma once
// The errors of the command server, as SCPI numbers them, and a connection's error queue with
// the standard event status register its errors set (remote/scpi_status.h has its bits).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

// A code of the command server's errors. Its SCPI number and its own text stand together in one
// row of the table below the class, the one place either is written; a code named here without
// its row does not link.
struct ScpiCode {
    int number = 0;
    std::string_view text;  // "Undefined header"

    friend constexpr bool operator==(const ScpiCode& a, const ScpiCode& b) {
        return a.number == b.number;
    }

    static const ScpiCode NoError;
    static const ScpiCode CommandError;
    static const ScpiCode InvalidCharacter;
    static const ScpiCode SyntaxError;
    static const ScpiCode DataTypeError;
    static const ScpiCode ParameterNotAllowed;
    static const ScpiCode MissingParameter;
    static const ScpiCode UndefinedHeader;
    static const ScpiCode HeaderSuffixOutOfRange;
    static const ScpiCode ExecutionError;
    static const ScpiCode SettingsConflict;
    static const ScpiCode DataOutOfRange;
    static const ScpiCode IllegalParameterValue;
    static const ScpiCode MassStorageError;
    static const ScpiCode FileNameNotFound;
    static const ScpiCode FileNameError;
    static const ScpiCode QueueOverflow;
    static const ScpiCode InputBufferOverrun;
};

inline constexpr ScpiCode ScpiCode::NoError{0, "No error"};
inline constexpr ScpiCode ScpiCode::CommandError{-100, "Command error"};
inline constexpr ScpiCode ScpiCode::InvalidCharacter{-101, "Invalid character"};
inline constexpr ScpiCode ScpiCode::SyntaxError{-102, "Syntax error"};
inline constexpr ScpiCode ScpiCode::DataTypeError{-104, "Data type error"};
inline constexpr ScpiCode ScpiCode::ParameterNotAllowed{-108, "Parameter not allowed"};
inline constexpr ScpiCode ScpiCode::MissingParameter{-109, "Missing parameter"};
inline constexpr ScpiCode ScpiCode::UndefinedHeader{-113, "Undefined header"};
inline constexpr ScpiCode ScpiCode::HeaderSuffixOutOfRange{-114, "Header suffix out of range"};
inline constexpr ScpiCode ScpiCode::ExecutionError{-200, "Execution error"};
inline constexpr ScpiCode ScpiCode::SettingsConflict{-221, "Settings conflict"};
inline constexpr ScpiCode ScpiCode::DataOutOfRange{-222, "Data out of range"};
inline constexpr ScpiCode ScpiCode::IllegalParameterValue{-224, "Illegal parameter value"};
inline constexpr ScpiCode ScpiCode::MassStorageError{-250, "Mass storage error"};
inline constexpr ScpiCode ScpiCode::FileNameNotFound{-256, "File name not found"};
inline constexpr ScpiCode ScpiCode::FileNameError{-257, "File name error"};
inline constexpr ScpiCode ScpiCode::QueueOverflow{-350, "Queue overflow"};
inline constexpr ScpiCode ScpiCode::InputBufferOverrun{-363, "Input buffer overrun"};

struct ScpiError {
    ScpiCode code = ScpiCode::NoError;
    std::string detail;  // what was wrong, after the code's own text
};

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
