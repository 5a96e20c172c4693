/*
 * Opens the counter behind a controller, choosing the transport by link kind. Both ways start from
 * the listen address in a copy of the configuration and end in a plain Transport. Failures are
 * handed on as they are.
 */
#include "link/transport/gpib_controller_link.h"

#include <memory>

#include "link/transport/card_transport.h"
#include "link/transport/gpib_controller_card.h"
#include "link/transport/gpib_controller_transport.h"

namespace {

OpenResult<Transport> CardThroughController(const LinkConfig& link, const std::string& device,
                                            std::chrono::milliseconds budget) {
    // The controller wants the bare bus address: listen address 37 less 32 gives 5.
    OpenResult<GpibControllerLine> line =
        GpibControllerLineOpen(device, link.counterListenAddress - kListenAddressOffset, budget);
    if (!line.opened) {
        return line.failure;
    }
    // Ownership of the opened line passes to the card's bus here, so `line` is empty afterwards.
    return Widen(CardOpen(link, GpibControllerCard(std::move(line.opened))));
}

}  // namespace

OpenResult<Transport> OpenGpibControllerLink(const LinkConfig& configured,
                                             const std::string& device, std::optional<int> address,
                                             std::chrono::milliseconds budget) {
    LinkConfig link = configured;
    if (address) {
        // Stored in listen form, so that the subtraction in either branch gives the address back
        // and the card's configuration agrees with the line: 5 becomes 37, then 5 again.
        link.counterListenAddress = static_cast<int16_t>(*address + kListenAddressOffset);
    }
    switch (link.linkKind) {
        case kLinkNationalInstruments:
            return Widen(GpibControllerOpen(
                device, link.counterListenAddress - kListenAddressOffset, budget));
        case kLinkCardTms9914:
        case kLinkCardNec7210:
            return CardThroughController(link, device, budget);
        default:
            return OpenFailure{OpenFailureKind::Unavailable,
                               {"--gpib-controller needs a GPIB link in QL785.CFG (link kind 2, 3 "
                                "or 5); it has link kind " +
                                std::to_string(link.linkKind) + ". Rerun QL5CON and choose GPIB."}};
    }
}
