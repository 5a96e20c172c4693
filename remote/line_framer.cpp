#include "remote/line_framer.h"

void LineFramer::Add(std::string_view bytes) {
    if (!overrun_) {
        pending_.append(bytes);
    }
}

std::optional<std::string> LineFramer::Take() {
    if (overrun_) {
        return std::nullopt;
    }
    const size_t lf = pending_.find('\n', scanned_);
    if (lf == std::string::npos) {
        scanned_ = pending_.size();
        if (pending_.size() > longest_) {
            overrun_ = true;
            pending_.clear();
        }
        return std::nullopt;
    }
    size_t end = lf;
    if (end > 0 && pending_[end - 1] == '\r') {
        --end;
    }
    if (end > longest_) {
        overrun_ = true;
        pending_.clear();
        return std::nullopt;
    }
    std::string line = pending_.substr(0, end);
    pending_.erase(0, lf + 1);
    scanned_ = 0;
    return line;
}
