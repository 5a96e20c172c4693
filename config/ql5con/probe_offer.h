#pragma once
// ql5con --probe: finds the counter as ql785 --probe does, then offers to write the QL785.CFG
// that reaches it. The file is written only when the user agrees.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "config/link_config.h"
#include "link/probe/probe.h"

namespace ql5con {

// The configuration for what the probe found: link kind 1 for a counter on a serial line (the
// device is then given with --serial-port), link kind 2 with the counter's bus addresses for
// one behind a GPIB controller; data drive C.
LinkConfig ConfigurationFor(const ProbeResult& found);

// Probes `named` (every serial port when empty), prints a line per device and, for the first
// counter found, asks on `in` whether to write `path`; "y" or "yes" writes it. The exit status:
// 0 a counter was found (whether the file was written or not), 1 none was, 3 the file could
// not be written (a line says why; an existing file is left as it was).
int ProbeAndOffer(const std::vector<std::string>& named, const std::string& path, std::istream& in,
                  std::ostream& out, const ProbeBounds& bounds = {});

}  // namespace ql5con
