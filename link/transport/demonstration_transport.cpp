/*
 * Echoes each sent piece into the shared reply buffer, where Receive leaves it.
 */
#include "link/transport/demonstration_transport.h"

#include <algorithm>

LinkResult DemonstrationTransport::Send(std::string_view piece) {
    auto end = std::copy(piece.begin(), piece.end(), reply_.text.begin());
    *end++ = '\0';
    // The max keeps the range valid when piece and NUL pass the limit.
    std::fill(end, std::max(end, reply_.text.begin() + kPieceLimit), ' ');
    return LinkResult::Ok;
}

LinkResult DemonstrationTransport::Receive(ReplyBuffer& /*reply*/) {
    return LinkResult::Ok;
}
