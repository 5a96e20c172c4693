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
    std::string due = pacer_.TakeDue(now);
    log_.Sent(now, due);
    unsent_ += due;
}

// The bytes go in pieces that end at a carriage return (or at the end of the bytes), so that
// each command line's replies are held against the bound before the next line is taken.
size_t LineSession::Receive(int64_t now, std::string_view bytes) {
    size_t taken = 0;
    while (taken < bytes.size() && !hungUp_ && PendingOutput() < kMaxPendingOutput) {
        std::string_view rest = bytes.substr(taken);
        size_t end = std::min(rest.find('\r'), rest.size() - 1) + 1;
        TakeCommandPiece(now, rest.substr(0, end));
        taken += end;
    }
    return taken;
}

// A command line's replies may leave once its carriage return would have arrived.
void LineSession::TakeCommandPiece(int64_t now, std::string_view piece) {
    log_.Received(now, piece);
    if (linesLeft_ && piece.back() == '\r' && --*linesLeft_ <= 0) {
        hungUp_ = true;
        return;
    }
    int64_t arrived = pacer_.Arrive(now, piece.size());
    counter_.Feed(piece);
    pacer_.Queue(counter_.TakeOutput(), arrived);
}

std::optional<int64_t> LineSession::NextWake() const {
    std::optional<int64_t> wake;
    for (std::optional<int64_t> due :
         {pacer_.NextDue(), counter_.NextPointDueMicros(), nextFrontPanel_}) {
        if (due && (!wake || *due < *wake)) {
            wake = due;
        }
    }
    return wake;
}
