#pragma once
// The counter's last reply, shared by every link. A read overwrites it from the start; what lies
// beyond the current reply may be left over from earlier ones, so readers stop at the first
// carriage return or line feed.

#include <array>

constexpr int kReplyBufferSize = 127;

struct ReplyBuffer {
    std::array<char, kReplyBufferSize> text;
    ReplyBuffer() { text.fill(' '); }
};
