#include "frame/startup.h"

#include <filesystem>

#include "config/config_file.h"
#include "display/channels.h"
#include "display/plot.h"
#include "frame/program_end.h"
#include "frame/screen.h"
#include "settings/settings_exchange.h"

void StartUp(Program& p, const LinkOptions& link) {
    if (!std::filesystem::exists(kConfigFileName)) {
        Beep(p);
        EndProgram(EndReason::ConfigMissing, {"Cannot find configuration file!"});
    }
    ConfigReader config = ReadLinkRecords(std::string(kConfigFileName), p.link);
    SetUpScreen(p, [&](ColourTable& colours) { colours = ReadColourRecord(config); });
    p.frame.dataPath[0] = p.link.dataDrive;
    OpenLink(p, link);
    GreetCounter(p);
    ClearAcquiredData(p);
    ShowTitle(p);
    GfxSetEventCapture(p.gfx, 1);
}

void ShowTitle(Program& p) {
    ShowTitleScreen(p);
    Delay(p, 1.5f);
    ClearScreen(p);
    RedrawPlot(p);
    DrawMenuBar(p);
}
