#pragma once
// Lines out of a byte stream: bytes are added as they arrive and whole lines taken, each ended
// by LF (a CR before the LF is dropped). A line longer than its bound is not kept, and neither
// is input beyond the bound of what may wait untaken (lines that arrive while the connection
// waits): the framer reports the overrun once and takes nothing more.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

constexpr size_t kLongestLine = 64 * 1024;
constexpr size_t kMostWaitingInput = 1024 * 1024;

enum class InputOverrun { None, LongLine, TooMuchWaiting };

class LineFramer {
  public:
    explicit LineFramer(size_t longest = kLongestLine, size_t mostWaiting = kMostWaitingInput)
        : longest_(longest), mostWaiting_(mostWaiting) {}

    void Add(std::string_view bytes);
    // The next complete line without its line end; nothing when none is complete yet.
    std::optional<std::string> Take();
    // A complete line waits to be taken.
    bool HasLine() const { return !Overrun() && pending_.find('\n', taken_) != std::string::npos; }
    // A line grew beyond the bound, complete or not, or too much waited untaken.
    bool Overrun() const { return overrun_ != InputOverrun::None; }
    InputOverrun OverrunKind() const { return overrun_; }

  private:
    void Refuse(InputOverrun why);

    size_t longest_;
    size_t mostWaiting_;
    std::string pending_;
    size_t taken_ = 0;    // bytes at the front of pending_ already taken as lines
    size_t scanned_ = 0;  // bytes after those known to hold no LF
    InputOverrun overrun_ = InputOverrun::None;
};
