#pragma once
// What a remote command's handler is given and answers with: the request it serves (program,
// connection, the command as sent), when it may run, and whether it is done. The handlers'
// files include this alone; the table that binds them to headers is remote_commands.h.

#include <string>
#include <utility>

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
