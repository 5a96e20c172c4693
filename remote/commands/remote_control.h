#pragma once
// The command server bound to the program: its clients' commands run on the program's own
// loop through the same actions as the keys, and streaming clients hear of every point and
// event of the acquisition.
//
// The host runs Serve as its errand (Host::SetErrand): on every pass of the main loop, where a
// command that changes something runs, and wherever the program waits for a key, where only
// queries are answered (a change is refused with -221 naming what the keyboard has open). The
// host's Idle wakes when the server's descriptor is readable.

#include <memory>
#include <string>

#include "frame/end_of_run.h"
#include "frame/state/program.h"
#include "remote/commands/stream_lines.h"
#include "remote/remote_server.h"

class RemoteControl {
  public:
    // Serves `server` for `p`; `link` is what *IDN? names the link by.
    RemoteControl(Program& p, std::unique_ptr<RemoteServer> server, std::string link);

    // Connects the control to the program: the host's errand and wake descriptor, and the
    // acquisition's steps (after the calls start-up connected, which it keeps).
    void Connect();

    // Answers clients without waiting; `place` says whether changes may run now.
    // MainLoop: between keys, where changes run. DuringExchange: the main loop waits for the
    // counter's reply, where changes wait for the next pass. InsideDialog: the keyboard has a
    // dialog open, where changes are refused.
    enum class Place { MainLoop, DuringExchange, InsideDialog };
    void Serve(Place place);

    // The program ends: streams hear why ("link_lost" first when the link was lost), and whether
    // the recovery copy of the acquisition it cut short was kept, and get what waits for them
    // as far as their sockets take it now.
    void AnnounceEnd(bool linkLost, RecoveryAtEnd recovery);

    Program& program() { return p_; }
    const std::string& link() const { return link_; }
    // Sends an event line to every stream.
    void Broadcast(const std::string& line);
    // Tells the streams of the settings changed since they were last told (by any client, the
    // keyboard, a settings file or the counter's own panel).
    void TellSettingChanges();

  private:
    void Step(AcquisitionStep step);
    void TellStreams(const StreamLine& line);

    Program& p_;
    std::unique_ptr<RemoteServer> server_;
    std::string link_;
    bool duringExchange_ = false;
    SettingsWatch settings_;
};
