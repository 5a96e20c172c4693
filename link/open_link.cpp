/*
 * Picks and opens the transport for the configured link and puts it in p.transport, or ends the
 * program if that fails. A GPIB controller given in the options outranks the link kind, both when
 * opening and in LinkDescription. Without one the kind decides, and a kind not named in the
 * switches counts as serial. For serial links the device is recorded in p.linkHistory first, which
 * LinkLost later uses to tell a counter that never answered from a lost one.
 */
#include "link/open_link.h"

#include "frame/screen/screen.h"
#include "link/command_channel.h"

#include "link/transport/card_transport.h"
#include "link/transport/demonstration_transport.h"
#include "link/transport/gpib_controller_link.h"
#include "link/transport/ni_transport.h"
#include "link/transport/serial_transport.h"
#include "link/transport/sim_gpib.h"

namespace {

// --serial-port, or else the user's device for the port the kind selects.
std::optional<std::string> ChosenDevice(int16_t kind, const LinkOptions& options) {
    // An explicit device wins whatever the port. Otherwise kLinkSerial1 takes entry 0 and other
    // kinds entry 1; an entry without a device is passed on empty to SerialDevice.
    if (options.serialDevice) {
        return options.serialDevice;
    }
    return options.portDevices.ports[kind == kLinkSerial1 ? 0 : 1];
}

// An in-process counter keeps the program's time, so that a run on the virtual clock is repeatable.
std::unique_ptr<SimCounterDevice> InProcessCounter(const Program& p, const LinkOptions& options) {
    Host& host = p.host;
    // The clock function keeps a reference to the host, not to the Program, so the host must
    // outlive the counter. Ticks are widened to 64 bits before they are multiplied into
    // microseconds.
    return std::make_unique<SimCounterDevice>(
        [&host] { return static_cast<int64_t>(host.Ticks()) * kMicrosecondsPerTick; },
        options.simulatedSeed);
}

OpenResult<Ni488> NiDriver(const Program& p, const LinkOptions& options) {
    if (options.gpibCounter == GpibCounter::Board) {
        return LoadNi488();
    }
    auto bus = std::make_unique<SimNiBus>();
    bus->Attach(kCounterDeviceName, InProcessCounter(p, options));
    return std::unique_ptr<Ni488>(std::move(bus));
}

std::unique_ptr<CardRoutines> SimulatedCardWithCounter(const Program& p,
                                                       const LinkOptions& options) {
    auto bus = std::make_unique<SimulatedBus>();
    // The link settings hold a listen address; taking the offset off gives the address at which
    // the counter is attached to the bus.
    bus->Attach(p.link.counterListenAddress - kListenAddressOffset, InProcessCounter(p, options));
    return std::make_unique<BusCard>(std::move(bus));
}

OpenResult<Transport> OpenTransport(const Program& p, const LinkOptions& options) {
    if (options.gpibController) {
        return OpenGpibControllerLink(p.link, *options.gpibController, options.gpibAddress);
    }
    switch (p.link.linkKind) {
        case kLinkNationalInstruments: {
            OpenResult<Ni488> driver = NiDriver(p, options);
            // The driver's own failure is handed up unchanged, and NiOpen is called only with a
            // driver that opened.
            if (!driver.opened) {
                return driver.failure;
            }
            return Widen(NiOpen(std::move(driver.opened)));
        }
        case kLinkCardTms9914:
        case kLinkCardNec7210:
            return Widen(CardOpen(p.link, SimulatedCardWithCounter(p, options)));
        default:
            return Widen(
                SerialOpen(SerialDevice(p.link.linkKind, ChosenDevice(p.link.linkKind, options))));
    }
}

// Every kind without a transport of its own is the serial line.
bool IsSerialLink(int16_t kind) {
    // Listed by exclusion to agree with the default case of OpenTransport. A new kind with its own
    // transport has to be added here as well as in the switch, or its device would be recorded as
    // a serial one.
    return kind != kLinkNationalInstruments && kind != kLinkCardTms9914 &&
           kind != kLinkCardNec7210 && kind != kLinkDemonstration;
}

}  // namespace

void OpenLink(Program& p, const LinkOptions& options) {
    if (p.link.linkKind == kLinkDemonstration && !options.gpibController) {
        // Built on p.reply itself, and returns before a device is recorded, since no line is
        // opened that could fail.
        p.transport = std::make_unique<DemonstrationTransport>(p.reply);
        return;
    }
    if (!options.gpibController && IsSerialLink(p.link.linkKind)) {
        p.linkHistory.device =
            SerialDevice(p.link.linkKind, ChosenDevice(p.link.linkKind, options));
    }
    OpenResult<Transport> result = OpenTransport(p, options);
    if (!result.opened) {
        // Does not return, as its paths end the program, so the move below always has an opened
        // transport.
        EndForOpenFailure(p, result.failure);
    }
    p.transport = std::move(result.opened);
}

std::string LinkDescription(const Program& p, const LinkOptions& options) {
    if (options.gpibController) {
        return "gpib controller " + *options.gpibController;
    }
    switch (p.link.linkKind) {
        case kLinkDemonstration:
            return "demonstration";
        case kLinkNationalInstruments:
            return options.gpibCounter == GpibCounter::Board ? "gpib board" : "gpib simulated";
        case kLinkCardTms9914:
        case kLinkCardNec7210:
            return "gpib card";
        default:
            // Works the device out by the same calls as OpenTransport, so the text names the one
            // that is opened.
            return "serial " +
                   SerialDevice(p.link.linkKind, ChosenDevice(p.link.linkKind, options));
    }
}

void EndForOpenFailure(Program& p, const OpenFailure& failure) {
    switch (failure.kind) {
        case OpenFailureKind::Lost:
            LinkLost(p);
        case OpenFailureKind::CounterNotFound:
            LeaveGraphics(p);
            GfxStopEvents(p.gfx);
            EndProgram(EndReason::CounterNotFound, failure.lines);
        case OpenFailureKind::Unavailable:
            // Leaves the switch for the plain ending below, which, unlike the case above, does not
            // leave graphics or stop events first.
            break;
    }
    EndProgram(EndReason::LinkUnavailable, failure.lines);
}
