#include "sim/line_log.h"

#include <cstdio>

LineLog::LineLog(const std::string& path) : file_(path, std::ios::app) {}

void LineLog::FrontPanel(int64_t micros, std::string_view command) {
    Write(micros, '*', command);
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
