#include "settings/summary.h"

#include "frame/read_key.h"
#include "frame/screen.h"

// The summary's lines come with the setup screens; until then it is an empty screen.
void ShowSettingsSummary(Program& p) {
    GfxStateBuffer saved;
    GfxSaveState(p.gfx, saved);
    ClearScreen(p);
    GfxEvent key;
    ReadKey(p, kWait, key);
    GfxRestoreState(p.gfx, saved);
}
