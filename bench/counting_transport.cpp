#include "bench/counting_transport.h"

#include <algorithm>

#include "link/serial_transport.h"

LinkResult CountingTransport::Send(std::string_view piece) {
    sent_ += std::count_if(piece.begin(), piece.end(), [](char c) { return c != ' '; });
    return line_->Send(piece);
}

LinkResult CountingTransport::Receive(ReplyBuffer& reply) {
    const LinkResult result = line_->Receive(reply);
    if (result == LinkResult::Ok) {
        // The counter's replies hold no blanks: the text ends where the blank filling begins.
        const auto room = reply.text.begin() + kSerialReplyRoom;
        const auto end = std::find(reply.text.begin(), room, ' ');
        received_ += (end - reply.text.begin()) + 1;
    }
    return result;
}
