#pragma once
// A log of the lines the counter receives and sends, each with its time in seconds:
//   "    12.345678 < CI1,2"     a command line received (without its carriage return)
//   "    12.345680 > 2"         a reply line sent
//   "    20.000000 * SD1"       a front-panel change
//   "    12.345678 < "CM\x1b\x0d""  a line a GPIB controller received from its host, without
//                                 the byte that ended it, quoted (see base/quoted_text.h)
// Without a file it logs nothing.

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

class LineLog {
  public:
    LineLog() = default;  // logs nothing
    explicit LineLog(const std::string& path);
    bool IsOpen() const { return file_.is_open(); }

    void Received(int64_t micros, std::string_view bytes) { Collect(micros, bytes, '<', in_); }
    void Sent(int64_t micros, std::string_view bytes) { Collect(micros, bytes, '>', out_); }
    void FrontPanel(int64_t micros, std::string_view command);
    void HostLine(int64_t micros, std::string_view line);

  private:
    void Collect(int64_t micros, std::string_view bytes, char direction, std::string& line);
    void Write(int64_t micros, char direction, std::string_view text);

    std::ofstream file_;
    std::string in_;
    std::string out_;
};
