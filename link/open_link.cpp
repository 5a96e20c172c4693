#include "link/open_link.h"

#include "link/card_transport.h"
#include "link/ni_transport.h"
#include "link/serial_transport.h"
#include "link/sim_gpib.h"

namespace {

std::unique_ptr<Ni488> NiDriver(const LinkOptions& options) {
    if (options.gpibCounter == GpibCounter::Board) {
        return LoadNi488();
    }
    auto bus = std::make_unique<SimNiBus>();
    bus->Attach(kCounterDeviceName, std::make_unique<SimCounterDevice>(options.simulatedSeed));
    return bus;
}

std::unique_ptr<CardRoutines> SimulatedCardWithCounter(const Program& p,
                                                       const LinkOptions& options) {
    auto card = std::make_unique<SimulatedCard>();
    card->Attach(p.link.counterListenAddress - kListenAddressOffset,
                 std::make_unique<SimCounterDevice>(options.simulatedSeed));
    return card;
}

}  // namespace

void OpenLink(Program& p, const LinkOptions& options) {
    switch (p.link.linkKind) {
        case kLinkNationalInstruments:
            p.transport = NiOpen(p, NiDriver(options));
            break;
        case kLinkCardTms9914:
        case kLinkCardNec7210:
            p.transport = CardOpen(p, SimulatedCardWithCounter(p, options));
            break;
        case kLinkDemonstration:
            p.transport.reset();
            break;
        default:
            p.transport = SerialOpen(SerialDevice(p.link.linkKind, options.serialDevice));
            break;
    }
}
