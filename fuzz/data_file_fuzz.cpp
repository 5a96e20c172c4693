// A data file as the Disk menu loads it: its layout checked, then taken into the acquisition and
// the plot drawn from whatever channels, ranges and values it holds. One program serves every
// input; each starts from the acquisition of a fresh start.

#include "files/data_files.h"
#include "frame/screen/screen.h"
#include "fuzz/fuzz_entries.h"
#include "fuzz/fuzz_host.h"

namespace {

struct FuzzProgram {
    FuzzProgram() : gfx(DisplayKind::Colour720x348, host), p(gfx, host) {
        SetUpScreen(p);
        GfxSetEventCapture(gfx, 1);
    }

    FuzzHost host;
    Gfx gfx;
    Program p;
};

}  // namespace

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
