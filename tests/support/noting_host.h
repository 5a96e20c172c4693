#pragma once
// A FakeHost that also keeps the lines the program notes for the event log, in order.

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fake_host.h"

class NotingHost : public FakeHost {
  public:
    void NoteEvent(std::string_view line) override { events.emplace_back(line); }

    std::vector<std::string> events;
};
