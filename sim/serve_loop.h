#pragma once
// ql530-sim's loop: bytes from the line go to the counter, its replies go back (paced like the
// serial line when asked), optionally with a log and periodic front-panel changes (see
// line_session.h). One thread, poll()-based: it sleeps until input arrives (while it takes
// input), the line takes output, a reply byte is due, the running scan's next point finishes or
// the next front-panel change comes, and returns once the stop request is made (SIGTERM, SIGINT,
// SIGHUP), which it waits for beside the line.

#include "base/stop_request.h"
#include "sim/counter.h"
#include "sim/line_log.h"
#include "sim/line_session.h"
#include "sim/sim_clock.h"

// Serves until `stop` is made (returns 0) or a failure of the line (message on stderr, returns 1).
int Serve(int fd, SimulatedCounter& counter, const SimClock& clock, LineLog& log,
          const ServeSetup& setup, const StopRequest& stop);

// Serves the clients that connect to `listener` (a listening TCP socket), one at a time, each
// on a line of its own to the same counter, until `stop` is made (returns 0), a hang-up of
// --hang-up-after (returns 0) or a failure (returns 1). A client that leaves ends only its line.
int ServeClients(int listener, SimulatedCounter& counter, const SimClock& clock, LineLog& log,
                 const ServeSetup& setup, const StopRequest& stop);
