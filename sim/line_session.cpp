#include "sim/line_session.h"

#include <algorithm>

#include "sim/front_panel.h"

LineSession::LineSession(SimulatedCounter& counter, LineLog& log, const ServeSetup& setup,
                         int64_t now)
    : counter_(counter),
      log_(log),
      pacer_(setup.wireTiming),
      random_(setup.frontPanelSeed),
      linesLeft_(setup.hangUpAfterLines) {
    if (setup.gpibControllerAddress) {
        controller_.emplace(counter, *setup.gpibControllerAddress);
    }
    if (setup.frontPanelEverySeconds) {
        frontPanelPeriod_ = static_cast<int64_t>(*setup.frontPanelEverySeconds * 1e6);
        nextFrontPanel_ = now + frontPanelPeriod_;
    }
}

void LineSession::Tick(int64_t now) {
    counter_.Advance();
    if (nextFrontPanel_ && *nextFrontPanel_ <= now) {
        std::string command = RandomFrontPanelCommand(random_);
        counter_.FrontPanelChange(command);
        log_.FrontPanel(now, command);
        *nextFrontPanel_ += frontPanelPeriod_;
    }
    if (controller_) {
        controller_->Tick(now);
        pacer_.Queue(controller_->TakeOutput(), now);
    }
    std::string due = pacer_.TakeDue(now);
    log_.Sent(now, due);
    unsent_ += due;
}

// The bytes go in pieces that end at the end of a line (or at the end of the bytes), so that
// each line's replies are held against the bound before the next line is taken.
size_t LineSession::Receive(int64_t now, std::string_view bytes) {
    size_t taken = 0;
    while (taken < bytes.size() && !hungUp_ && PendingOutput() < kMaxPendingOutput) {
        std::string_view rest = bytes.substr(taken);
        size_t end = PieceLength(rest);
        TakeCommandPiece(now, rest.substr(0, end));
        taken += end;
    }
    return taken;
}

// The counter's lines end at a carriage return; the controller's where it says.
size_t LineSession::PieceLength(std::string_view bytes) const {
    if (controller_) {
        return controller_->LineLength(bytes).value_or(bytes.size());
    }
    return std::min(bytes.find('\r'), bytes.size() - 1) + 1;
}

bool LineSession::EndsLine(std::string_view piece) const {
    return controller_ ? controller_->LineLength(piece).has_value() : piece.back() == '\r';
}

// A line's replies may leave once its end would have arrived.
void LineSession::TakeCommandPiece(int64_t now, std::string_view piece) {
    if (!controller_) {
        log_.Received(now, piece);
    }
    if (linesLeft_ && EndsLine(piece) && --*linesLeft_ <= 0) {
        hungUp_ = true;
        return;
    }
    int64_t arrived = pacer_.Arrive(now, piece.size());
    if (!controller_) {
        counter_.Feed(piece);
        pacer_.Queue(counter_.TakeOutput(), arrived);
        return;
    }
    if (std::optional<std::string> line = controller_->Receive(arrived, piece)) {
        log_.HostLine(now, *line);
    }
    pacer_.Queue(controller_->TakeOutput(), arrived);
}

std::optional<int64_t> LineSession::NextWake() const {
    std::optional<int64_t> wake;
    const std::optional<int64_t> controllerFree =
        controller_ ? controller_->NextWake() : std::nullopt;
    for (std::optional<int64_t> due :
         {pacer_.NextDue(), counter_.NextPointDueMicros(), nextFrontPanel_, controllerFree}) {
        if (due && (!wake || *due < *wake)) {
            wake = due;
        }
    }
    return wake;
}
