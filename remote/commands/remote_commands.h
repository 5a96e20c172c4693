#pragma once
// The table of remote commands: each binds a header (SCPI short and long forms, see
// remote/scpi_header.h) to the program action it runs. Adding a command is one entry.

#include <span>

#include "frame/state/program.h"
#include "remote/commands/request.h"
#include "remote/remote_connection.h"
#include "remote/scpi_header.h"

struct RemoteCommand {
    HeaderPattern header;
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
