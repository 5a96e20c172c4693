#include "sim/line_log.h"

#include <cstdio>

#include "base/quoted_text.h"

LineLog::LineLog(const std::string& path) : file_(path, std::ios::app) {}

void LineLog::FrontPanel(int64_t micros, std::string_view command) {
    Write(micros, '*', command);
}

// The escapes of a controller's protocol are control bytes; written as they are, they would make
// the log line unreadable or cut it, and blanks at its end would not show.
void LineLog::HostLine(int64_t micros, std::string_view line) {
    if (file_.is_open()) {
        Write(micros, '<', QuotedText(line));
    }
}

void LineLog::Collect(int64_t micros, std::string_view bytes, char direction, std::string& line) {
    if (!file_.is_open()) {
        return;
    }
    for (char c : bytes) {
        if (c == '\r') {
            Write(micros, direction, line);
            line.clear();
        } else if (c != '\n') {
            line += c;
        }
    }
}

void LineLog::Write(int64_t micros, char direction, std::string_view text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%13.6f %c ", static_cast<double>(micros) / 1e6, direction);
    file_ << stamp << text << '\n';
    file_.flush();
}
