#include "frame/startup.h"

#include "config/config_file.h"
#include "display/channels.h"
#include "display/error_bars.h"
#include "display/plot.h"
#include "files/data_files.h"
#include "files/record_keeping.h"
#include "files/recovery_copy.h"
#include "files/screen_pictures.h"
#include "fitting/curve_fit.h"
#include "frame/dialogs/dialogs.h"
#include "frame/screen/screen.h"
#include "frame/state/program_end.h"
#include "processing/trace_counts.h"
#include "record/hdf5_record.h"
#include "settings/settings_exchange.h"
#include "settings/summary.h"

void ConnectProgram(Program& p) {
    p.calls.acquisitionStep = [&p](AcquisitionStep step) {
        KeepRecord(p, step);
        KeepRecoveryCopy(p, step);
    };

    p.calls.confirmQuit = [&p] { ConfirmQuit(p); };
    p.calls.redrawScreen = [&p] {
        RedrawPlot(p);
        DrawMenuBar(p);
    };
    p.calls.drawSummary = [&p] { ShowSettingsSummary(p, Recording::Skip); };
    p.calls.redrawOverlay = [&p] {
        DrawErrorBars(p, TraceCountMix);
        DrawFitCurve(p);
    };
    p.calls.printScreen = [&p] { WriteScreenPicture(p); };
}

namespace {

// A missing file beeps and ends with the fixed message; a file that is there but cannot be read
// (not a regular file, a symlink loop, no permission) ends like one without the layout, with the
// message that says why.
[[noreturn]] void EndOnConfigError(Program& p, const ConfigError& error) {
    if (error.fault == ConfigFault::Missing) {
        Beep(p.host);
        EndProgram(EndReason::ConfigMissing, {"Cannot find configuration file!"});
    }
    EndProgram(EndReason::ConfigMalformed, {error.message});
}

}  // namespace

void StartUp(Program& p, const LinkOptions& link, const StartUpHooks& hooks) {
    ConnectProgram(p);
    try {
        ConfigReader config = ReadLinkRecords(std::string(kConfigFileName), p.link);
        SetUpScreen(p, [&](ColourTable& colours) { colours = ReadColourRecord(config); });
    } catch (const ConfigError& error) {
        EndOnConfigError(p, error);
    }
    p.frame.dataPath[0] = p.link.dataDrive;
    OpenLink(p, link);
    // Records are made by the program itself, not by tests that build parts of it.
    p.record.make = CreateHdf5Record;
    p.record.link = LinkDescription(p, link);
    GreetCounter(p);
    if (hooks.settingsRead) {
        hooks.settingsRead();
    }
    ClearAcquiredData(p.data, p.traces);
    ShowTitle(p);
    if (hooks.titleShown) {
        hooks.titleShown();
    }
    GfxSetEventCapture(p.gfx, 1);
    OfferRecoveryCopy(p, TakeDataFile);
}

void ShowTitle(Program& p) {
    ShowTitleScreen(p);
    const int ticks = DelayTicks(1.5f);
    for (const uint32_t start = p.host.Ticks();
         p.host.Ticks() - start <= static_cast<uint32_t>(ticks);) {
        p.host.RunErrand();
        GfxWaitForTick(p.gfx);
    }
    ClearScreen(p);
    RedrawPlot(p);
    DrawMenuBar(p);
}
