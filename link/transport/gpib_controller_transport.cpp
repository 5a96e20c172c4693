/*
 * Runs the counter's link over a controller line that the transport owns. Opening sets up the
 * controller first and then queries the counter, so that a silent controller and a silent counter
 * give different failures. Afterwards pieces go out as data lines and replies are read into the
 * shared buffer.
 */
#include "link/transport/gpib_controller_transport.h"

#include <algorithm>
#include <array>
#include <span>

#include "link/transport/ni_transport.h"

namespace {

// A query of the counting mode: every counter answers it, and it changes nothing.
constexpr char kCounterProbe[] = "CM\r";

bool CounterAnswers(GpibControllerLine& line) {
    std::array<char, kNiReadLimit> reply{};
    size_t stored = 0;
    // Data succeeds even when no device takes it, so only a complete reply proves that a counter
    // is there.
    return line.Data(kCounterProbe) == LinkResult::Ok &&
           line.Read(reply, stored) == DeviceReply::Complete;
}

}  // namespace

GpibControllerTransport::GpibControllerTransport(std::unique_ptr<GpibControllerLine> line)
    : line_(std::move(line)) {}

LinkResult GpibControllerTransport::Send(std::string_view piece) {
    return line_->Data(piece);
}

LinkResult GpibControllerTransport::Receive(ReplyBuffer& reply) {
    // A reply of 4 characters leaves positions 4 to 19 blank; from position 20 on, older
    // characters stay.
    std::fill_n(reply.text.begin(), kNiReplyBlanked, ' ');
    size_t stored = 0;
    // The version is asked for only after a failed read, so a good reply costs no extra exchange.
    if (line_->Read(std::span<char>(reply.text.data(), kNiReadLimit), stored) ==
            DeviceReply::Complete ||
        line_->Answers()) {
        return LinkResult::Ok;
    }
    return LinkResult::Lost;
}

std::string GpibControllerTransport::TakeStrayBytes() {
    return line_->TakeDropped();
}

std::string GpibControllerTransport::WhyLost() const {
    if (line_->Reset()) {
        return kConnectionReset;
    }
    return line_->Flooded() ? kLineFloods : "";
}

OpenResult<GpibControllerTransport> GpibControllerOpen(const std::string& device, int address,
                                                       std::chrono::milliseconds budget) {
    OpenResult<GpibControllerLine> line = GpibControllerLineOpen(device, address, budget);
    if (!line.opened) {
        return line.failure;
    }
    // Returning the failure destroys the line, which closes its descriptor.
    if (!CounterAnswers(*line.opened)) {
        return OpenFailure{OpenFailureKind::Unavailable,
                           {"No device answers at GPIB address " + std::to_string(address) +
                            " of the controller on " + device +
                            "; set the counter to that address, or give its own with "
                            "--gpib-address N."}};
    }
    return std::make_unique<GpibControllerTransport>(std::move(line.opened));
}
