#include "remote/scpi_error.h"

#include "remote/scpi_status.h"
#include "remote/scpi_values.h"

std::string ErrorAnswer(const ScpiError& error) {
    std::string text(error.code.text);
    if (!error.detail.empty()) {
        text += "; " + error.detail;
    }
    return std::to_string(error.code.number) + "," + QuotedString(text);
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
