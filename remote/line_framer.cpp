#include "remote/line_framer.h"

void LineFramer::Add(std::string_view bytes) {
    if (Overrun()) {
        return;
    }
    if (pending_.size() - taken_ + bytes.size() > mostWaiting_) {
        Refuse(InputOverrun::TooMuchWaiting);
        return;
    }
    pending_.append(bytes);
}

std::optional<std::string> LineFramer::Take() {
    if (Overrun()) {
        return std::nullopt;
    }
    const size_t lf = pending_.find('\n', taken_ + scanned_);
    if (lf == std::string::npos) {
        scanned_ = pending_.size() - taken_;
        if (scanned_ > longest_) {
            Refuse(InputOverrun::LongLine);
        }
        return std::nullopt;
    }
    size_t end = lf;
    if (end > taken_ && pending_[end - 1] == '\r') {
        --end;
    }
    if (end - taken_ > longest_) {
        Refuse(InputOverrun::LongLine);
        return std::nullopt;
    }
    std::string line = pending_.substr(taken_, end - taken_);
    taken_ = lf + 1;
    scanned_ = 0;
    // Lines are taken from the front without moving the rest each time; the taken part goes
    // once it is the larger half.
    if (taken_ * 2 >= pending_.size()) {
        pending_.erase(0, taken_);
        taken_ = 0;
    }
    return line;
}

void LineFramer::Refuse(InputOverrun why) {
    overrun_ = why;
    std::string().swap(pending_);  // the memory goes too
    scanned_ = 0;
    taken_ = 0;
}
