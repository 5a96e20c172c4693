#pragma once
// The table of remote commands: each binds a header (SCPI short and long forms, see
// remote/scpi_header.h) to the program action it runs. Adding a command is one entry.

#include <span>
#include <string>

#include "frame/state/program.h"
#include "remote/remote_connection.h"
#include "remote/scpi_line.h"

class RemoteControl;

// When a command may run: at any time (queries, and what concerns the connection alone), or
// only between keys, as it changes the program (refused while the keyboard has a dialog open).
enum class Access { Anytime, BetweenKeys };

// A command that waits asks to be run again later. Hold: nothing the connection sent after it
// runs before it (*WAI, and a change while the counter's reply is awaited). Await: the rest of
// its own line waits with it, but the connection's later lines run, their answers sent after
// its own (*OPC?, so that the client that waits can still resume a paused acquisition).
enum class Handled { Done, Hold, Await };

struct Request {
    RemoteControl& control;
    Program& p;
    RemoteConnection& connection;
    Message& message;
    const CommandText& command;
    std::string node;  // the header's node where the entry's pattern has "<>"

    // The command's answer, one unit of its line's answer.
    void Answer(std::string unit) { message.answers.push_back(std::move(unit)); }
    void Fail(ScpiCode code, std::string detail) {
        connection.errors.Push({code, std::move(detail)});
        failure = code;
    }
    // Queues a warning: the command ran, but not quite as sent.
    void Warn(ScpiCode code, std::string detail) {
        connection.errors.Push({code, std::move(detail)});
    }
    ScpiCode failure = ScpiCode::NoError;
};

struct RemoteCommand {
    const char* header;
    Access access;
    Handled (*run)(Request&);
};

std::span<const RemoteCommand> RemoteCommands();

// Whether an acquisition runs or is paused: *OPC, *OPC? and *WAI wait until it has ended (or was
// aborted or reset); a pause does not end it.
bool AcquisitionUnderWay(const Program& p);

// Sets the connection's operation-complete event once the acquisition an *OPC waits for has
// ended.
void NoteOperationComplete(const Program& p, RemoteConnection& c);
