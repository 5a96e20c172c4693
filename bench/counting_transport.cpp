#include "bench/counting_transport.h"

#include <algorithm>

#include "link/transport/serial_transport.h"

namespace {

// Runs `operation` and adds the time it took to `total`.
template <typename Operation>
LinkResult Timed(std::chrono::steady_clock::duration& total, Operation operation) {
    const auto start = std::chrono::steady_clock::now();
    const LinkResult result = operation();
    total += std::chrono::steady_clock::now() - start;
    return result;
}

}  // namespace

LinkResult CountingTransport::Send(std::string_view piece) {
    sent_ += std::count_if(piece.begin(), piece.end(), [](char c) { return c != ' '; });
    return Timed(onLine_, [&] { return line_->Send(piece); });
}

LinkResult CountingTransport::Receive(ReplyBuffer& reply) {
    const LinkResult result = Timed(onLine_, [&] { return line_->Receive(reply); });
    if (result == LinkResult::Ok) {
        // The counter's replies hold no blanks: the text ends where the blank filling begins.
        const auto room = reply.text.begin() + kSerialReplyRoom;
        const auto end = std::find(reply.text.begin(), room, ' ');
        received_ += (end - reply.text.begin()) + 1;
        ++replies_;
    }
    return result;
}
