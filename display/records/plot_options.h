#pragma once
// How the plot is drawn beyond what its channels and ranges say, for the whole run.

enum class ErrorBars { Hidden, Shown };

struct PlotOptions {
    // Vertical bars of one standard deviation through the points of traces that hold counts;
    // hidden at start-up, so that the plot is as it always was until E is pressed.
    ErrorBars errorBars = ErrorBars::Hidden;
};
