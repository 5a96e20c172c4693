// The simulated counter's command lines: split and parsed, then carried out by a counter of
// fixed seed, which is given a second to run whatever scan they started and asked for its
// replies.

#include "fuzz/fuzz_entries.h"
#include "sim/command_parser.h"
#include "sim/counter.h"

void FuzzSimCommands(FuzzInput input) {
    const std::string_view bytes = FuzzText(input);
    for (std::string_view command : SplitCommands(bytes)) {
        ParseCommand(command);
    }
    ManualSimClock clock;
    SimulatedCounter counter(clock, 1);
    counter.Feed(bytes);
    clock.AdvanceSeconds(1);
    counter.Advance();
    counter.TakeOutput();
}
