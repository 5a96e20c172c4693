#pragma once
// What the program has seen of its link since start-up, so that a counter that never answered is
// told apart from a link that worked and then went away.

#include <string>

struct LinkHistory {
    // The device the serial link was opened on, named when the counter never answers there;
    // empty for the links that find out at opening whether a counter is behind them.
    std::string device;
    bool answered = false;  // a reply has come since start-up
};
