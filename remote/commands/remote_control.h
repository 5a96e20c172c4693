#pragma once
// The command server bound to the program: its clients' commands run on the program's own
// loop through the same actions as the keys, and streaming clients hear of every point and
// event of the acquisition.
//
// The host runs Serve as its errand (Host::SetErrand): on every pass of the main loop, where a
// command that changes something runs; wherever the program waits for a key, where only
// queries are answered (a change is refused with -221 naming what the keyboard has open); and,
// through the counter's link, while the program waits for the counter's reply and while it
// starts up, where queries are answered and changes wait for the main loop's next pass. Each
// pass runs a bounded slice of the clients' commands, taking the clients in turn, so that a long
// line of queries is served over several passes and the counter's link, the keyboard and the
// other clients are served between them. The host's Idle wakes when the server's descriptor is
// readable, which it stays while commands are left for the next pass.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frame/end_of_run.h"
#include "frame/state/program.h"
#include "remote/commands/stream_lines.h"
#include "remote/remote_server.h"

// What one pass runs at most, over all clients: so many commands, and no more once this much
// time went (a picture or a fit takes milliseconds, most queries microseconds).
constexpr int kCommandsPerPass = 64;
constexpr int kPassMicroseconds = 10000;
// What one client's turn in a pass runs at most: the rest of a long line waits for its next turn.
constexpr int kCommandsPerTurn = 16;

// Whether clients may change the program (--read-only: queries only).
enum class RemoteAccess { Full, QueriesOnly };

class RemoteControl {
  public:
    // Serves `server` for `p`; `link` is what *IDN? names the link by.
    RemoteControl(Program& p, std::unique_ptr<RemoteServer> server, std::string link,
                  RemoteAccess access = RemoteAccess::Full);

    // Connects the control to the program: the host's errand and wake descriptor, and the
    // acquisition's steps (after the calls start-up connected, which it keeps).
    void Connect();
    // While the program starts up changes wait (queries are answered); once it has, they run
    // on the main loop or are refused in dialogs. A control made after start-up needs neither.
    void StartingUp() { started_ = false; }
    void StartedUp() { started_ = true; }
    // Serves clients while the program waits for the counter's replies; once the link is open.
    void ConnectLink();

    // Answers clients without waiting; `place` says whether changes may run now.
    // MainLoop: between keys, where changes run. DuringExchange: the program waits for the
    // counter's reply or has not yet reached its main loop, where changes wait for the main
    // loop's next pass. InsideDialog: the keyboard has a dialog open, where changes are refused.
    enum class Place { MainLoop, DuringExchange, InsideDialog };
    void Serve(Place place);

    // The program ends: streams hear why ("link_lost" first when the link was lost), and whether
    // the recovery copy of the acquisition it cut short was kept, and get what waits for them
    // as far as their sockets take it now.
    void AnnounceEnd(bool linkLost, RecoveryAtEnd recovery);

    Program& program() { return p_; }
    const std::string& link() const { return link_; }
    RemoteAccess access() const { return access_; }
    // Sends an event line to every stream.
    void Broadcast(const std::string& line);
    // Tells the streams of the settings changed since they were last told (by any client, the
    // keyboard, a settings file or the counter's own panel).
    void TellSettingChanges();

    // SYST:LOCK: one connection's exclusive control of changes, which ends with it. Taking or
    // leaving it fails, with the holder's name, while another connection holds it.
    std::optional<std::string> SetLock(const RemoteConnection& c, bool on);
    bool HoldsLock(const RemoteConnection& c) const { return lockHolder_ == c.Serial(); }
    // The name of the connection that holds the lock when it is not `c`.
    std::optional<std::string> LockedAgainst(const RemoteConnection& c) const;

  private:
    void Step(AcquisitionStep step);
    void TellStreams(const StreamLine& line);
    void ReleaseLockOfGone();

    Program& p_;
    std::unique_ptr<RemoteServer> server_;
    std::string link_;
    RemoteAccess access_;
    bool duringExchange_ = false;
    bool started_ = true;
    uint64_t lockHolder_ = 0;  // 0: none
    std::string lockHolderPeer_;
    SettingsWatch settings_;
};
