#pragma once
// A device on a simulated GPIB bus that keeps what it is sent and says what the test queues.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/transport/sim_gpib.h"

class RecordingDevice : public SimGpibDevice {
  public:
    bool Listen(std::string_view bytes) override {
        heard.emplace_back(bytes);
        return accepts;
    }
    std::optional<std::string> Talk() override {
        std::optional<std::string> message = says;
        says.reset();
        return message;
    }

    std::vector<std::string> heard;
    std::optional<std::string> says;
    bool accepts = true;
};
