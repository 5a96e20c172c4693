#include "settings/summary.h"

#include "display/plot.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"

// The summary's lines come with the setup screens; until then it is an empty screen.
void ShowSettingsSummary(Program& p) {
    GfxStateBuffer saved;
    GfxSaveState(p.gfx, saved);
    ClearScreen(p);
    GfxEvent key;
    ReadKey(p, kWait, key);
    GfxRestoreState(p.gfx, saved);
}

void ShowSummary(Program& p) {
    ShowSettingsSummary(p);
    ClearScreen(p);
    RedrawPlot(p);
    DrawMenuBar(p);
}
