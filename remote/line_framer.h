#pragma once
// Lines out of a byte stream: bytes are added as they arrive and whole lines taken, each ended
// by LF (a CR before the LF is dropped). A line longer than its bound is not kept: the framer
// reports it once and takes nothing more.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

constexpr size_t kLongestLine = 64 * 1024;

class LineFramer {
  public:
    explicit LineFramer(size_t longest = kLongestLine) : longest_(longest) {}

    void Add(std::string_view bytes);
    // The next complete line without its line end; nothing when none is complete yet.
    std::optional<std::string> Take();
    // A line grew beyond the bound, complete or not.
    bool Overrun() const { return overrun_; }

  private:
    size_t longest_;
    std::string pending_;
    size_t scanned_ = 0;  // bytes of pending_ known to hold no LF
    bool overrun_ = false;
};
