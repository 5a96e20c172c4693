#pragma once
// Operations of upper layers that the screen furniture, the boxes, the key reader and the plot
// have to call: the key reader shows the summary and writes the screen's picture, a full save
// stack asks to quit, an area that could not be saved is given back by drawing the plot screen
// again, and the traces' redraw ends with the fitted curve. The program's start connects them;
// until then (in a test that builds only the lower layers) nothing is called.

#include <functional>

struct UpwardCalls {
    std::function<void()> confirmQuit;    // the quit prompt; ends the program on F1
    std::function<void()> redrawScreen;   // the plot and the menu bar drawn again
    std::function<void()> drawSummary;    // the settings summary, until a key (not recorded)
    std::function<void()> redrawOverlay;  // what stands over the traces, after they are redrawn
    std::function<void()> printScreen;    // the picture shown, written beside the data files
};
