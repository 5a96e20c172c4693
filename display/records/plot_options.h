#pragma once
// How the plot is drawn beyond what its channels and ranges say, for the whole run.

// Shown: the counting (Poisson) deviation; Measured: the deviation measured from the scatter of
// the acquisition's passes.
enum class ErrorBars { Hidden, Shown, Measured };

struct PlotOptions {
    // Vertical bars of one standard deviation through the points of traces that hold counts;
    // hidden at start-up, so that the plot is as it always was until E is pressed.
    ErrorBars errorBars = ErrorBars::Hidden;
};
