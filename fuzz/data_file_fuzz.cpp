// A data file as the Disk menu loads it: its layout checked, then taken into the acquisition and
// the plot drawn from whatever channels, ranges and values it holds. Each input starts from the
// acquisition of a fresh start.

#include "files/data_files.h"
#include "fuzz/fuzz_entries.h"
#include "fuzz/fuzz_program.h"

void FuzzDataFile(FuzzInput input) {
    const auto contents = DecodeDataFile(FuzzText(input));
    if (!contents) {
        return;
    }
    static FuzzProgram program;
    Program& p = program.p;
    p.scan = ScanState{};
    p.data = ScanData{};
    p.traces = TraceValues{};
    p.fit = FitState{};
    TakeDataFile(p, *contents);
}
