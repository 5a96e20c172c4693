/*
 * Takes or releases the remote lock for the connection that sent the command, and answers whether
 * that connection holds it.
 */
#include "remote/commands/lock_commands.h"

#include "remote/commands/command_arguments.h"
#include "remote/commands/remote_control.h"

Handled SetLock(Request& r) {
    if (!ParameterCount(r, 1, 1)) {
        return Handled::Done;
    }
    const auto choice = WordChoice(r, 0, {"ON", "OFF"});
    if (!choice) {
        return Handled::Done;
    }
    // A name comes back only when the request is refused; an empty result means it succeeded.
    if (const auto holder = r.control.SetLock(r.connection, *choice == 0)) {
        r.Fail(ScpiCode::SettingsConflict, "the lock is held by " + *holder);
    }
    return Handled::Done;
}

Handled LockState(Request& r) {
    r.Answer(r.control.HoldsLock(r.connection) ? "1" : "0");
    return Handled::Done;
}
