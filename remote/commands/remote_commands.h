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

// A command that waits for the acquisition's end asks to be held and run again later.
enum class Handled { Done, Hold };

struct Request {
    RemoteControl& control;
    Program& p;
    RemoteConnection& connection;
    const CommandText& command;
    std::string node;  // the header's node where the entry's pattern has "<>"

    void Answer(const std::string& line) { connection.Answer(line); }
    void Fail(ScpiCode code, std::string detail) {
        connection.errors.Push({code, std::move(detail)});
        failed = true;
    }
    bool failed = false;
};

struct RemoteCommand {
    const char* header;
    Access access;
    Handled (*run)(Request&);
};

std::span<const RemoteCommand> RemoteCommands();
