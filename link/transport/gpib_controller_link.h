#pragma once
// The GPIB links through a USB-GPIB controller on a serial device: link kind 2 as the National
// Instruments board takes it (see gpib_controller_transport.h), kinds 3 and 5 with the Capital
// Equipment card's bus texts carried out by the controller (see gpib_controller_card.h).

#include <chrono>
#include <optional>
#include <string>

#include "config/link_config.h"
#include "link/transport/serial_transport.h"
#include "link/transport/transport.h"

// The counter's bus address is `address` when given, else the configuration's listen address
// less 32, as the card's bus texts take it; `budget` is the controller's (see
// gpib_controller_line.h). A link kind that is not GPIB fails (Unavailable)
// with a line saying so.
OpenResult<Transport> OpenGpibControllerLink(const LinkConfig& link, const std::string& device,
                                             std::optional<int> address,
                                             std::chrono::milliseconds budget = kSerialReplyBudget);
