#pragma once
// The command line of QL785: the host's options (host/host_options.h), which the configuration
// program shares, and the link's and the drives' own.

#include <string>
#include <variant>
#include <vector>

#include "base/dos_names.h"
#include "host/host_options.h"
#include "link/open_link.h"

struct ProgramOptions : HostOptions {
    LinkOptions link;
    DriveMap drives;  // --drive C=DIR
    bool help = false;
};

// The options, or a message saying what is wrong with the command line.
std::variant<ProgramOptions, std::string> ParseOptions(const std::vector<std::string>& args);

std::string UsageText();
