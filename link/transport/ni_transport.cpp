/*
 * Passes commands and replies to a GPIB driver through a descriptor that NiOpen looks up once by
 * name; the transport then owns the driver and uses that descriptor for its calls.
 */
#include "link/transport/ni_transport.h"

#include <algorithm>
#include <span>

NiTransport::NiTransport(std::unique_ptr<Ni488> driver, int device)
    : driver_(std::move(driver)), device_(device) {}

LinkResult NiTransport::Send(std::string_view piece) {
    const int status = driver_->Write(device_, piece);
    // Only the error bit decides: 0x0100 is Ok, while 0xC100, an error with a time-out, is Lost.
    return (status & kNiError) != 0 ? LinkResult::Lost : LinkResult::Ok;
}

LinkResult NiTransport::Receive(ReplyBuffer& reply) {
    std::fill_n(reply.text.begin(), kNiReplyBlanked, ' ');
    driver_->Read(device_, std::span<char>(reply.text.data(), kNiReadLimit));
    return LinkResult::Ok;
}

OpenResult<NiTransport> NiOpen(std::unique_ptr<Ni488> driver) {
    const int device = driver->Find(kCounterDeviceName);
    if (device < 0) {
        return OpenFailure{OpenFailureKind::CounterNotFound, {"Cannot Find QL530; rerun IBCONF"}};
    }
    return std::make_unique<NiTransport>(std::move(driver), device);
}
