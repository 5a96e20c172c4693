#pragma once
// Operations of upper layers that the screen furniture, the boxes, the key reader, the plot and
// the scan have to call: the key reader shows the summary and writes the screen's picture, a
// full save stack asks to quit, an area that could not be saved is given back by drawing the
// plot screen again, the traces' redraw ends with the fitted curve, a collected point is kept in
// the recovery copy. The program's start connects them; until then (in a test that builds only
// the lower layers) nothing is called.

#include <functional>

// What the acquisition has just done, for the calls that follow it.
enum class AcquisitionStep {
    Start,    // a run of scans has begun, its counts set to 0
    Point,    // a point was collected and its scan goes on
    ScanEnd,  // the last point of a scan was collected; the run's next scan has not begun
    Pause,    // the run was paused
    Resume,   // the paused run goes on
    Reset,    // the acquisition was reset
};

struct UpwardCalls {
    // Follows the acquisition: keeps the recovery copy.
    std::function<void(AcquisitionStep)> acquisitionStep;

    std::function<void()> confirmQuit;    // the quit prompt; ends the program on F1
    std::function<void()> redrawScreen;   // the plot and the menu bar drawn again
    std::function<void()> drawSummary;    // the settings summary, until a key (not recorded)
    std::function<void()> redrawOverlay;  // what stands over the traces, after they are redrawn
    std::function<void()> printScreen;    // the picture shown, written beside the data files
};
