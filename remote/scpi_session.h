#pragma once
// What a connection keeps of the protocol beyond its error queue: the form of its data answers,
// its status enables, whether *OPC waits for the acquisition's end, and its messages (the lines
// it sent) that are still running or whose answers wait for an earlier one.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "remote/scpi_line.h"
#include "remote/scpi_values.h"

// FORM: text, IEEE float32 for every trace, or int32 for the traces that hold counts.
enum class DataForm { Ascii, Real32, Int32 };

// A line of commands being run: the next one to run, the answers of those that ran (sent as one
// line, joined by ';', once all have), and the header path the next one is taken beneath.
struct Message {
    std::vector<CommandText> commands;
    size_t next = 0;
    std::vector<std::string> answers;
    std::string path;  // "SCAN:" after SCAN:COUN; empty at the root
    bool Finished() const { return next >= commands.size(); }
};

// A connection takes no more lines while this many wait behind a held *OPC?.
constexpr size_t kMostWaitingMessages = 64;

struct ScpiSession {
    DataForm form = DataForm::Ascii;
    ByteOrder order = ByteOrder::Swapped;
    uint8_t eventEnable = 0;        // *ESE
    uint8_t serviceEnable = 0;      // *SRE
    bool operationPending = false;  // *OPC was sent, its acquisition has not ended
    std::deque<Message> messages;
    // Points a stream was not sent because it fell behind; told once it has caught up.
    int64_t missedPoints = 0;
};
