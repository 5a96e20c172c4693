#include "remote/scpi_error.h"

#include "remote/scpi_status.h"
#include "remote/scpi_values.h"

std::string_view ScpiCodeText(ScpiCode code) {
    switch (code) {
        case ScpiCode::NoError:
            return "No error";
        case ScpiCode::CommandError:
            return "Command error";
        case ScpiCode::InvalidCharacter:
            return "Invalid character";
        case ScpiCode::SyntaxError:
            return "Syntax error";
        case ScpiCode::DataTypeError:
            return "Data type error";
        case ScpiCode::ParameterNotAllowed:
            return "Parameter not allowed";
        case ScpiCode::MissingParameter:
            return "Missing parameter";
        case ScpiCode::UndefinedHeader:
            return "Undefined header";
        case ScpiCode::HeaderSuffixOutOfRange:
            return "Header suffix out of range";
        case ScpiCode::ExecutionError:
            return "Execution error";
        case ScpiCode::SettingsConflict:
            return "Settings conflict";
        case ScpiCode::DataOutOfRange:
            return "Data out of range";
        case ScpiCode::IllegalParameterValue:
            return "Illegal parameter value";
        case ScpiCode::MassStorageError:
            return "Mass storage error";
        case ScpiCode::FileNameNotFound:
            return "File name not found";
        case ScpiCode::FileNameError:
            return "File name error";
        case ScpiCode::QueueOverflow:
            return "Queue overflow";
        case ScpiCode::InputBufferOverrun:
            return "Input buffer overrun";
    }
    return "Command error";
}

std::string ErrorAnswer(const ScpiError& error) {
    std::string text(ScpiCodeText(error.code));
    if (!error.detail.empty()) {
        text += "; " + error.detail;
    }
    return std::to_string(static_cast<int>(error.code)) + "," + QuotedString(text);
}

void ErrorQueue::Push(ScpiError error) {
    events_ |= EventOf(error.code);
    if (errors_.size() >= kErrorQueueLength) {
        errors_.back() = {ScpiCode::QueueOverflow, ""};
        return;
    }
    errors_.push_back(std::move(error));
}

ScpiError ErrorQueue::Take() {
    if (errors_.empty()) {
        return {};
    }
    ScpiError oldest = std::move(errors_.front());
    errors_.pop_front();
    return oldest;
}
