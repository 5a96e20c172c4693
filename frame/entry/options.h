#pragma once
// The command line of QL785: the host's options (host/host_options.h), which the configuration
// program shares, and the link's and the drives' own.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/dos_names.h"
#include "host/host_options.h"
#include "link/open_link.h"
#include "record/record_state.h"
#include "remote/listen_address.h"

struct ProgramOptions : HostOptions {
    LinkOptions link;
    DriveMap drives;                      // --drive C=DIR
    std::optional<ListenAddress> listen;  // --listen [HOST:]PORT: the command server
    std::vector<AllowedNet> allowed;  // --allow ADDRESS[/PREFIX]...: its clients beyond loopback
    bool readOnly = false;            // --read-only: its clients only ask
    bool help = false;
    // --no-record: acquisitions get no record of their passes (MMEM:REC ON gives them one).
    RecordSwitch recording = RecordSwitch::On;
    // --probe [DEVICE...]: look for the counter on these devices (all serial ports when none)
    // instead of running.
    std::optional<std::vector<std::string>> probe;
};

// The options, or a message saying what is wrong with the command line.
std::variant<ProgramOptions, std::string> ParseOptions(const std::vector<std::string>& args);

std::string UsageText();
